// The editor while the presets file is still being read: the loader is held after parsing, so
// what the editor does meanwhile is seen without timing a large file.
#include "EditorFixture.h"
#include "FastPresetsPanel.h"

using namespace zt;

namespace
{
struct PresetsLoading : EditorFixture
{
    ~PresetsLoading() override
    {
        free();
        close();
        processor.reset();
        PresetStore::hooks = {};
    }

    /** A new instance whose presets file, holding "Keep" in slot 3, is read but not taken in until
        free() or until something waits for the load (then the load goes on, as it would). */
    void buildWhileTheLoadIsHeld()
    {
        close();
        processor.reset();
        drainMessages();
        ASSERT_TRUE (user.folder().getChildFile ("presets.xml").replaceWithText (R"(<KestravaZarvel_Presets f-2="Keep"><Preset name="Keep"/><Preset name="Other"/></KestravaZarvel_Presets>)"));

        held.reset();
        PresetStore::hooks.parsed = [this] { held.wait (20000); };
        PresetStore::hooks.waiting = [this] { held.signal(); };
        processor = std::make_unique<Processor>();
    }

    void free() { held.signal(); }

    /** Whether a message posted now is delivered by the message loop. */
    static bool roundTrip()
    {
        auto done = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([done] { *done = true; });
        return pumpUntil ([done] { return done->load(); });
    }

    FastPresetsPanel& bar() { return *editor->fastPresetsPanel; }
    int rows() { return editor->presetsPanel->presetsList.getModel()->getNumRows(); }

    std::vector<juce::String> presetsOnDisk() const
    {
        std::vector<juce::String> names;

        if (auto xml = juce::parseXML (user.folder().getChildFile ("presets.xml")))
            for (auto* e : xml->getChildIterator())
                names.push_back (e->getStringAttribute ("name"));

        return names;
    }

    juce::WaitableEvent held { true };
};
} // namespace

// The editor opens and the message loop runs while the loader is held; the bar shows every slot
// free and the panel's list says the presets are loading, then the presets once the load ends.
TEST_F (PresetsLoading, TheEditorOpensAndRunsWhileTheFileIsReadAndShowsItAfter)
{
    buildWhileTheLoadIsHeld();
    open();
    EXPECT_TRUE (roundTrip());
    ASSERT_FALSE (manager().presets->isLoaded()) << "the editor waited for the load";

    EXPECT_EQ (bar().presetButtons[2]->getButtonText(), "+");
    EXPECT_EQ (rows(), 0);

    auto& panel = *editor->presetsPanel;
    click (*editor->headerPanel->presetsButton);
    settle();
    ASSERT_EQ (editor->getCurrentExtraPanel(), Editor::presets);
    EXPECT_TRUE (panel.loadingLabel.isShowing());
    EXPECT_TRUE (panel.presetsList.getBounds().contains (panel.loadingLabel.getBounds()));

    free();
    ASSERT_TRUE (pumpUntil ([this] { return bar().presetButtons[2]->getButtonText() == "3"; }));
    EXPECT_EQ (rows(), 2);
    EXPECT_FALSE (panel.loadingLabel.isVisible());
}

// A change made before the load ended shows at once, without waiting for the load, and is written
// with the file's presets once they are in; a "+" pressed before it ends saves nothing, as the slot
// may turn out to be taken.
TEST_F (PresetsLoading, AChangeMadeDuringTheLoadIsWrittenWithTheFilesPresets)
{
    buildWhileTheLoadIsHeld();
    PresetStore::hooks.waiting = nullptr; // nothing may wait for the load
    open();
    click (*editor->headerPanel->presetsButton);
    settle();
    editor->presetsPanel->nameEditor.setText ("Mine", juce::dontSendNotification);
    click (editor->presetsPanel->saveButton);
    settle();

    EXPECT_EQ (rows(), 1);
    EXPECT_EQ (manager().loadedPreset, "Mine");
    EXPECT_FALSE (manager().presets->isLoaded());

    free();
    manager().presets->waitUntilLoaded();
    EXPECT_TRUE (manager().presets->flush());
    EXPECT_EQ (presetsOnDisk(), (std::vector<juce::String> { "Keep", "Mine", "Other" }));
    EXPECT_TRUE (pumpUntil ([this] { return rows() == 3; }));
    EXPECT_EQ (manager().loadedPreset, "Mine");

    buildWhileTheLoadIsHeld();
    PresetStore::hooks.waiting = nullptr;
    open();
    click (*editor->fastPresetsToggle);
    settle();
    riff (0).setStepsCount (5);
    click (*bar().presetButtons[2]);
    settle();
    EXPECT_FALSE (manager().presets->isLoaded());

    free();
    manager().presets->waitUntilLoaded();
    EXPECT_TRUE (manager().presets->flush());
    EXPECT_EQ (presetsOnDisk(), (std::vector<juce::String> { "Keep", "Other" }));
    const auto onDisk = juce::parseXML (user.folder().getChildFile ("presets.xml"));
    ASSERT_NE (onDisk, nullptr);
    EXPECT_EQ (onDisk->getChildByAttribute ("name", "Keep")->getNumChildElements(), 0) << "saved over";
    EXPECT_TRUE (pumpUntil ([this] { return bar().presetButtons[2]->getButtonText() == "3"; }));
    EXPECT_EQ (riff (0).getStepsCount(), 5) << "the slot's preset was loaded";
    EXPECT_EQ (manager().loadedPreset, "");
}
