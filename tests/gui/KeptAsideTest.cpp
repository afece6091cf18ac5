// A presets or scales file found unreadable is moved aside, and the window says where it is kept:
// once in the process, the next time the editor, the presets panel or the scale menu opens.
#include "EditorFixture.h"
#include "UserScales.h"

using namespace zt;

namespace
{
struct KeptAside : EditorFixture
{
    ~KeptAside() override { UserScales::getInstance().setScales ({}); }

    juce::File userFile (const char* name) const { return user.folder().getChildFile (name); }

    void spoil (const char* name) const
    {
        userFile (name).getParentDirectory().createDirectory();
        ASSERT_TRUE (userFile (name).replaceWithText ("<KestravaZarvel_Presets><Preset name=\"cut off"));
    }

    std::vector<std::pair<juce::String, juce::String>> told;

    /** An editor whose reports are caught from the start, in a window. */
    void openCatching()
    {
        close();
        editor.reset (static_cast<Editor*> (processor->createEditor()));
        editor->reportFailure = [this] (const juce::String& title, const juce::String& message) { told.emplace_back (title, message); };
        window = std::make_unique<Window> (*editor);
        drainMessages();
    }

    /** Presets file changes the store has written so far, a file kept aside on the way too. */
    void written() { manager().presets->flush(); }
};
} // namespace

TEST_F (KeptAside, TheWindowTellsOnceWhereAnUnreadableFileIsKept)
{
    // Both files unreadable at the start: kept aside as the instance reads them.
    processor.reset();
    spoil ("presets.xml");
    spoil ("scales.xml");
    processor = std::make_unique<Processor>();
    manager().presets->waitUntilLoaded();
    written();

    ASSERT_TRUE (userFile ("presets.xml.bad").existsAsFile());
    ASSERT_TRUE (userFile ("scales.xml.bad").existsAsFile());

    // The editor opens: one report naming both kept copies.
    openCatching();
    ASSERT_EQ (told.size(), 1u);
    EXPECT_EQ (told[0].first, "Files kept aside");
    EXPECT_TRUE (told[0].second.contains (userFile ("presets.xml.bad").getFullPathName())) << told[0].second;
    EXPECT_TRUE (told[0].second.contains (userFile ("scales.xml.bad").getFullPathName())) << told[0].second;

    // Told once in the process: not again as the panel opens, nor by another editor.
    click (*editor->headerPanel->presetsButton);
    settle();
    openCatching();
    EXPECT_EQ (told.size(), 1u);

    // Another program spoils the scales file while the window is open: the scale menu tells.
    spoil ("scales.xml");
    editor->controlPanel->scaleCombo->showPopup();
    drainMessages();
    editor->controlPanel->scaleCombo->hidePopup();
    drainMessages();
    ASSERT_EQ (told.size(), 2u);
    EXPECT_EQ (told[1].first, "Scales file kept aside");
    EXPECT_TRUE (told[1].second.contains (userFile ("scales.xml.bad2").getFullPathName())) << told[1].second;

    // And the presets file: kept aside at the next change, told as the presets panel opens.
    spoil ("presets.xml");
    manager().savePreset ("Mine");
    written();
    ASSERT_TRUE (userFile ("presets.xml.bad2").existsAsFile());
    EXPECT_EQ (told.size(), 2u);

    click (*editor->headerPanel->presetsButton);
    settle();
    ASSERT_EQ (told.size(), 3u);
    EXPECT_EQ (told[2].first, "Presets file kept aside");
    EXPECT_TRUE (told[2].second.contains (userFile ("presets.xml.bad2").getFullPathName())) << told[2].second;

    editor->controlPanel->scaleCombo->showPopup();
    drainMessages();
    editor->controlPanel->scaleCombo->hidePopup();
    drainMessages();
    EXPECT_EQ (told.size(), 3u);
}
