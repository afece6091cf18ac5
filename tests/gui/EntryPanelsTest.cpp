// The user-scale and tempo panels in the editor: the scale saved from the selected riff under the
// typed name, the tempo typed for the Standalone's own transport, and the fields' focus and filter.
#include "EditorFixture.h"
#include "FileWriteFaults.h"
#include "RiffSupport.h"
#include "UserScales.h"

namespace zt::x11
{
bool movePointer (int x, int y);
bool clickHere();
} // namespace zt::x11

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

// "Save new scale.." chosen in the real menu with real keys: the closing menu takes the keyboard
// focus back, and the window its X focus a moment later, yet the name typed next is the scale's,
// whether typed once the panel is in, while it slides in, or at once (the keys wait on the X
// connection with the click, before the menu's own messages).
TEST_F (EntryPanels, SaveNewScaleFromTheMenuTakesTheNameTypedNext)
{
    riff (0).setStep (0, note (60));
    riff (0).setStep (1, note (63));
    open();
    auto& combo = *editor->controlPanel->scaleCombo;

    auto popup = [this]() -> juce::Component* {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c != editor.get() && c->isShowing())
                return c;

        return nullptr;
    };

    // Real clicks, as the pointer makes them: JUCE's menu follows the pointer itself, and takes
    // no release in its first 250 ms.
    auto clickAt = [] (juce::Point<int> screen) {
        ASSERT_TRUE (x11::movePointer (screen.x, screen.y));
        pump (400);
        ASSERT_TRUE (x11::clickHere());
    };

    enum Typed
    {
        onceIn,
        whileSliding,
        withTheClick
    };

    const struct
    {
        const char* name;
        Typed typed;
    } cases[] = { { "Zed", onceIn }, { "Ash", whileSliding }, { "Yo", withTheClick } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        UserScales::getInstance().setScales ({});
        manager().scalesFile.deleteFile();

        clickAt (combo.getScreenBounds().getCentre());
        ASSERT_TRUE (pumpUntil ([&] { return popup() != nullptr; }));

        // "Save new scale..", the menu's last item.
        auto* last = popup()->getChildren().getLast();
        ASSERT_NE (last, nullptr);
        clickAt (last->getScreenBounds().getCentre());

        if (c.typed != withTheClick)
        {
            ASSERT_TRUE (pumpUntil ([&] { return popup() == nullptr && editor->getCurrentExtraPanel() == Editor::userScale; }));
        }

        if (c.typed == onceIn)
        {
            settle();
            EXPECT_TRUE (editor->userScalePanel->nameEditor.hasKeyboardFocus (false));
        }

        const juce::String name (c.name);
        std::vector<juce::KeyPress> keys { juce::KeyPress (name[0], names::shift, name[0]) };

        for (int i = 1; i < name.length(); ++i)
            keys.push_back (juce::KeyPress (name[i]));

        keys.push_back (juce::KeyPress (juce::KeyPress::returnKey));

        for (auto& k : keys)
            ASSERT_TRUE (c.typed == onceIn ? pressRealKey (*editor, k) : sendRealKey (*editor, k));

        ASSERT_TRUE (pumpUntil ([&] { return manager().scalesFile.existsAsFile(); }));
        settle();
        EXPECT_EQ (editor->getCurrentExtraPanel(), Editor::none);
        EXPECT_EQ (popup(), nullptr);

        const auto file = juce::parseXML (manager().scalesFile);
        ASSERT_NE (file, nullptr);
        ASSERT_EQ (file->getNumChildElements(), 1);
        EXPECT_EQ (file->getChildElement (0)->getStringAttribute ("name"), c.name);
        EXPECT_EQ (UserScales::getInstance().getScales().back().notes, (std::set<u8> { 0, 3 }));
        EXPECT_EQ (combo.getSelectedId(), riff (0).getScale().getTypeId());
    }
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

// A folder where the scales file's lock file goes: the failed save names it.
TEST_F (EntryPanels, ALockFileInTheWayIsNamedInTheMessage)
{
    const auto lockFile = manager().scalesFile.getSiblingFile (".scales.xml.lock");
    ASSERT_TRUE (lockFile.createDirectory().wasOk());
    open();
    std::vector<juce::String> failures;
    editor->reportFailure = [&failures] (const juce::String& title, const juce::String& message) { failures.push_back (title + ": " + message); };
    editor->openUserScalePanel();
    settle();
    type (editor->userScalePanel->nameEditor, "Lost");
    pressReturn (editor->userScalePanel->nameEditor);
    settle();

    ASSERT_EQ (failures.size(), 1u);
    EXPECT_EQ (failures[0], "Scale not saved: \"Lost\" could not be written to " + manager().scalesFile.getFullPathName() + ": the lock file " + lockFile.getFullPathName() + " is a folder, not a plain file.");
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

    // Typed at once after the click, before its messages are delivered: the field keeps the keys.
    click (*editor->headerPanel->tempoLabel);
    type (field, "88");
    pressReturn (field);
    settle();
    EXPECT_EQ (transportTempo(), 88.0);
    tempoReachesTheRecord();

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
