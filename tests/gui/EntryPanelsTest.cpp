// The user-scale and tempo panels in the editor: the scale saved from the selected riff under the
// typed name, the tempo typed for the Standalone's own transport, and the fields' focus and filter.
#include "EditorFixture.h"
#include "FileWriteFaults.h"
#include "RiffSupport.h"
#include "UserScales.h"

using namespace zt;

namespace
{
struct EntryPanels : EditorFixture
{
    void type (juce::Component& c, const juce::String& text)
    {
        for (auto ch : text)
            key (c, juce::KeyPress (0, {}, ch));
    }

    void pressReturn (juce::Component& c) { key (c, juce::KeyPress (juce::KeyPress::returnKey)); }

    size_t userScaleCount() { return UserScales::getInstance().getScales().size(); }
};

/** An editor of the Standalone program, which has a transport of its own. */
struct StandaloneEntryPanels : EntryPanels
{
    StandaloneEntryPanels()
    {
        processor.reset();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
        processor = std::make_unique<Processor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    }

    double transportTempo() { return processor->standalonePlayhead->bpm.load(); }

    /** What the next audio block does with the tempo: the shared record the header shows. */
    void tempoReachesTheRecord() { processor->playhead.bpm = transportTempo(); }
};
} // namespace

TEST_F (EntryPanels, UserScaleSavesTheSelectedRiffsNotesUnderTheTypedName)
{
    riff (0).setStep (0, note (60));
    riff (0).setStep (1, note (64));
    riff (0).setStep (2, note (67));
    riff (0).setStep (40, note (61)); // outside the loop range
    open();
    drainMessages();

    auto& field = editor->userScalePanel->nameEditor;
    editor->openUserScalePanel();
    settle();
    ASSERT_EQ (editor->getCurrentExtraPanel(), Editor::userScale);
    EXPECT_TRUE (field.hasKeyboardFocus (false));

    const auto before = userScaleCount();
    type (field, " Triad ");
    pressReturn (field);
    settle();

    const auto scales = UserScales::getInstance().getScales();
    ASSERT_EQ (scales.size(), before + 1);
    EXPECT_EQ (scales.back().name, " Triad ");
    EXPECT_EQ (scales.back().notes, (std::set<u8> { 0, 4, 7 }));
    EXPECT_EQ (riff (0).getScale().getTypeId(), scales.back().id);
    EXPECT_EQ (editor->getCurrentExtraPanel(), Editor::none);
    EXPECT_TRUE (manager().scalesFile.existsAsFile());

    // The closed panel's field has let go of the keyboard: a stray Return saves nothing.
    EXPECT_FALSE (field.hasKeyboardFocus (false));
    key (*editor, juce::KeyPress (juce::KeyPress::returnKey));
    settle();
    EXPECT_EQ (userScaleCount(), before + 1);

    // Each opening starts empty; an empty name saves nothing and still closes.
    editor->openUserScalePanel();
    settle();
    EXPECT_EQ (field.getText(), "");
    click (editor->userScalePanel->button);
    settle();
    EXPECT_EQ (userScaleCount(), before + 1);
    EXPECT_EQ (editor->getCurrentExtraPanel(), Editor::none);
}

// The scales file cannot be written (a full disk): the save says so, the scale stays for this
// session and the next save that can write stores it.
TEST_F (EntryPanels, AFailedScaleSaveSaysSo)
{
    UserScales::getInstance().setScales ({});
    open();
    std::vector<juce::String> failures;
    editor->reportFailure = [&failures] (const juce::String& title, const juce::String& message) { failures.push_back (title + ": " + message); };
    auto& field = editor->userScalePanel->nameEditor;

    {
        ScopedFileSizeLimit full (10);
        editor->openUserScalePanel();
        settle();
        type (field, "Lost");
        pressReturn (field);
        settle();
    }

    ASSERT_EQ (failures.size(), 1u);
    EXPECT_TRUE (failures[0].startsWith ("Scale not saved: \"Lost\"")) << failures[0];
    EXPECT_EQ (userScaleCount(), 1u);

    editor->openUserScalePanel();
    settle();
    type (field, "Later");
    pressReturn (field);
    settle();
    EXPECT_EQ (failures.size(), 1u);
    const auto onDisk = juce::parseXML (manager().scalesFile);
    ASSERT_NE (onDisk, nullptr);
    EXPECT_EQ (onDisk->getNumChildElements(), 2);
    UserScales::getInstance().setScales ({});
}

TEST_F (StandaloneEntryPanels, TempoLabelOpensTheTempoPanelAndSetAppliesTheTypedTempo)
{
    open();
    auto& field = editor->tempoPanel->tempoEditor;

    const struct
    {
        const char* typed;
        const char* shown; // after the filter
        double tempo;
    } cases[] = {
        { "140.5", "140.5", 140.5 },
        { "1000", "1000", 999.0 },
        { "12.5.3", "12.5.3", 20.0 },
        { "", "", 20.0 },
        { "9x0-y", "90", 90.0 },
        { "12345678901234567", "1234567890123", 999.0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        click (*editor->headerPanel->tempoLabel);
        settle();
        ASSERT_EQ (editor->getCurrentExtraPanel(), Editor::tempo);
        ASSERT_TRUE (field.hasKeyboardFocus (false));

        // The current tempo, all selected: typing replaces it.
        EXPECT_EQ (field.getHighlightedText(), juce::String (transportTempo(), 2));
        if (juce::String (c.typed).isEmpty())
            key (field, juce::KeyPress (juce::KeyPress::backspaceKey));

        type (field, c.typed);
        EXPECT_EQ (field.getText(), c.shown);
        pressReturn (field);
        settle();

        EXPECT_EQ (transportTempo(), c.tempo);
        EXPECT_EQ (editor->getCurrentExtraPanel(), Editor::none);
        tempoReachesTheRecord();
        EXPECT_FALSE (field.hasKeyboardFocus (false));
    }

    // The tempo the transport already has makes no undo step.
    const int steps = undoSteps();
    EXPECT_GT (steps, 0);
    click (*editor->headerPanel->tempoLabel);
    settle();
    type (field, juce::String (transportTempo()));
    click (editor->tempoPanel->button);
    settle();
    EXPECT_EQ (undoSteps(), steps);
}
