// The built Standalone driven as a user drives it: real X input from outside the process, results
// read from outside too, through the screen's fill pixels and the state and presets files the
// program writes. Click positions come from the editor's own layout: an editor of a default
// instance of this process, never shown, at the Standalone's size.
#include "Colours.h"
#include "EditorFixture.h"
#include "Processor.h"
#include "SequencerStepView.h"
#include "StandaloneSession.h"

using namespace zt;

namespace
{
struct EndToEnd : EditorFixture
{
    EndToEnd()
    {
        editor.reset (static_cast<Editor*> (processor->createEditor()));
        drainMessages();
    }

    void TearDown() override
    {
        if (! HasFailure())
            return;

        std::cout << "Standalone's output:\n"
                  << app.log() << std::endl;

        // What the window showed at the end, beside the test program.
        if (auto shot = app.screenshot(); shot.isValid())
        {
            auto file = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".png");
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (shot, out);
            std::cout << "Screenshot: " << file.getFullPathName() << std::endl;
        }
    }

    /** Starts the Standalone and waits for its first paint: riff 0's empty grid. */
    void startApp()
    {
        ASSERT_TRUE (app.start()) << app.log();
        ASSERT_TRUE (app.waitForScreen ([&] (auto& s) { return cellIsEmpty (s, 0, 4, pitch); }, nullptr, 30000)) << app.log();

        // The pointer's first visit, over the top strip where nothing reacts: a slow start (a
        // sanitizer build on a loaded machine) once lost the first click into a new window.
        ASSERT_TRUE (app.hover ({ editor->getWidth() / 2, 1 }));
    }

    /** A component of the editor, in editor coordinates. */
    juce::Rectangle<int> area (juce::Component& c) { return editor->getLocalArea (&c, c.getLocalBounds()); }

    /** A point of the presets panel (its coordinates) where the panel stands when open. */
    juce::Point<int> inPresetsPanel (juce::Point<int> p) { return editor->getLayout().sidePanel.getPosition() + p; }

    SequencerPanel& page() { return editor->page (0); }

    /** The piano roll's layout for the riff's steps count in this process's model. */
    SequencerViewLayout grid (int r)
    {
        auto v = area (*page().sequencerView);
        return SequencerViewLayout::forSize (v.getWidth(), v.getHeight(), riff (r).getStepsCount(), riff (r).getDice().getPitch());
    }

    /** The middle of a cell of riff r's grid, in editor coordinates. */
    juce::Point<int> cell (int r, int column, int p)
    {
        const auto l = grid (r);
        return area (*page().sequencerView).getPosition()
            + juce::Point<int> ((int) (l.keyWidth + ((float) column + 0.5f) * l.stepWidth), (int) (((float) (l.topPitch - p) + 0.5f) * l.rowHeight));
    }

    bool cellIs (const juce::Image& s, int r, int column, int p, juce::Colour c)
    {
        const auto at = cell (r, column, p);
        return sameColour (s.getPixelAt (at.x, at.y), c, 2);
    }

    bool cellHasNote (const juce::Image& s, int r, int column, int p) { return cellIs (s, r, column, p, zarvel::Colours::notes); }

    bool cellIsEmpty (const juce::Image& s, int r, int column, int p)
    {
        return cellIs (s, r, column, p, SequencerViewLayout::cellColour (column, riff (r).getRange(), riff (r).getQuantization(), SequencerViewLayout::isBlackKey (p)));
    }

    /** Every cell of riff 0's grid has the same fill in both (the edges of a repainted area may
        be smoothed differently). */
    bool sameCells (const juce::Image& a, const juce::Image& b)
    {
        const auto l = grid (0);

        for (int c = 0; c < l.shownSteps; ++c)
            for (int p = l.topPitch - l.shownRows + 1; p <= l.topPitch; ++p)
                if (const auto at = cell (0, c, p); ! sameColour (a.getPixelAt (at.x, at.y), b.getPixelAt (at.x, at.y), 2))
                    return false;

        return true;
    }

    /** Quits through the window's close button and reads back the state the program saved, into
        a plug-in instance of this process (`saved`). */
    void quitAndReadState()
    {
        ASSERT_TRUE (app.closeWindowAndWait()) << app.log();
        const auto state = app.savedState();
        ASSERT_GT (state.getSize(), 0u) << app.settingsFile().loadFileAsString();
        savedXml = Processor::readStateBlob (state.getData(), (int) state.getSize());
        ASSERT_NE (savedXml, nullptr);
        saved->setStateInformation (state.getData(), (int) state.getSize());
        drainMessages();
    }

    Riff& savedRiff (int i) { return *saved->manager.sequencers[(size_t) i]; }

    ze::StandaloneSession app;
    std::unique_ptr<Processor> saved = std::make_unique<Processor>();
    std::unique_ptr<juce::XmlElement> savedXml;

    // A pitch in the middle of the grid's pitch window.
    const int pitch = (riff (0).getDice().getPitch().getStart() + riff (0).getDice().getPitch().getEnd()) / 2;
};

} // namespace

TEST_F (EndToEnd, GridStepsDiceUndoAndRiffCopyReachTheSavedState)
{
    ASSERT_NO_FATAL_FAILURE (startApp());
    const Step empty = riff (0).getStep (4);

    // A click in the grid sets a note.
    ASSERT_TRUE (app.click (cell (0, 4, pitch)));
    ASSERT_TRUE (app.waitForScreen ([&] (auto& s) { return cellHasNote (s, 0, 4, pitch); }));

    // Typed into the steps box: twelve steps, wider columns; the note follows its column.
    const auto oldNoteCentre = cell (0, 4, pitch);
    ASSERT_TRUE (app.click (area (*page().stepsBox).getCentre()));
    ASSERT_TRUE (app.type ("12"));
    ASSERT_TRUE (app.key ("Return"));
    riff (0).setStepsCount (12); // this process's model follows, for the positions
    drainMessages();
    ASSERT_NE (cell (0, 4, pitch), oldNoteCentre);
    ASSERT_TRUE (app.waitForScreen ([&] (auto& s) {
        return cellHasNote (s, 0, 4, pitch) && ! sameColour (s.getPixelAt (oldNoteCentre.x, oldNoteCentre.y), zarvel::Colours::notes, 2);
    }));

    // The dice redraws the grid; Ctrl+Z brings back every cell's fill.
    const auto beforeDice = app.screenshot();
    ASSERT_TRUE (app.click (area (*editor->controlPanel->diceButton).getCentre()));
    ASSERT_TRUE (app.waitForScreen ([&] (auto& s) { return ! sameCells (s, beforeDice); }));
    ASSERT_TRUE (app.key ("ctrl+z"));
    ASSERT_TRUE (app.waitForScreen ([&] (auto& s) { return sameCells (s, beforeDice); }));

    // A second note, taken back by the Undo button.
    ASSERT_TRUE (app.click (cell (0, 8, pitch + 2)));
    ASSERT_TRUE (app.waitForScreen ([&] (auto& s) { return cellHasNote (s, 0, 8, pitch + 2); }));
    ASSERT_TRUE (app.click (area (*editor->headerPanel->undoButton).getCentre()));
    ASSERT_TRUE (app.waitForScreen ([&] (auto& s) { return cellIsEmpty (s, 0, 8, pitch + 2); }));

    // Riff 2 selected: its empty page, and the selection tab moves on: a point inside each button,
    // left of its name, that only that button's tab covers.
    auto backdropPoint = [&] (int i) {
        auto b = area (*editor->controlPanel->riffButtons[(size_t) i]);
        return juce::Point<int> (b.getCentreX() - b.getWidth() * 2 / 5, b.getCentreY());
    };
    const auto before = app.screenshot();
    const auto selectedFill = before.getPixelAt (backdropPoint (0).x, backdropPoint (0).y);
    const auto unselectedFill = before.getPixelAt (backdropPoint (1).x, backdropPoint (1).y);
    ASSERT_FALSE (sameColour (selectedFill, unselectedFill, 8));
    ASSERT_TRUE (app.click (area (*editor->controlPanel->riffButtons[1]).getCentre()));
    ASSERT_TRUE (app.waitForScreen ([&] (auto& s) {
        return cellIsEmpty (s, 1, 4, pitch)
            && sameColour (s.getPixelAt (backdropPoint (1).x, backdropPoint (1).y), selectedFill, 2)
            && sameColour (s.getPixelAt (backdropPoint (0).x, backdropPoint (0).y), unselectedFill, 2);
    }));

    // Riff 1's button dropped on riff 2's: riff 2's page shows riff 1's note on twelve steps.
    ASSERT_TRUE (app.drag (area (*editor->controlPanel->riffButtons[0]).getCentre(), area (*editor->controlPanel->riffButtons[1]).getCentre()));
    riff (1).setStepsCount (12); // as above
    drainMessages();
    ASSERT_TRUE (app.waitForScreen ([&] (auto& s) { return cellHasNote (s, 1, 4, pitch); }));

    ASSERT_NO_FATAL_FAILURE (quitAndReadState());

    // Riff 1: the typed count, the clicked note, nothing of the dice or of the undone note.
    EXPECT_EQ (savedRiff (0).getStepsCount(), 12);

    for (int i = 0; i < Limits::maxSteps; ++i)
        EXPECT_EQ (savedRiff (0).getStep (i), i == 4 ? SequencerStepView::newNote (pitch) : empty) << "step " << i;

    // Riff 2 is a copy of riff 1, and stays selected.
    EXPECT_EQ (savedRiff (1).getStepsCount(), 12);
    EXPECT_EQ (savedRiff (1).getRange(), savedRiff (0).getRange());

    for (int i = 0; i < Limits::maxSteps; ++i)
        EXPECT_EQ (savedRiff (1).getStep (i), savedRiff (0).getStep (i)) << "step " << i;

    EXPECT_EQ (saved->manager.selectedRiff.load(), 1);
}

TEST_F (EndToEnd, PresetSavedByNameLoadsBack)
{
    ASSERT_NO_FATAL_FAILURE (startApp());
    auto& panel = *editor->presetsPanel;
    const juce::String name ("Night Riff");

    // The panel stands in place once its Save button shows its fill where this process's panel
    // draws it (left of the text).
    const auto panelLook = snapshot (panel);
    const juce::Point<int> saveFill { panel.saveButton.getX() + 4, panel.saveButton.getBounds().getCentreY() };
    ASSERT_EQ (panelLook.getPixelAt (saveFill.x, saveFill.y).getAlpha(), 255);
    auto openPanel = [&] {
        const auto at = inPresetsPanel (saveFill);
        return app.click (area (*editor->headerPanel->presetsButton).getCentre())
            && app.waitForScreen ([&] (auto& s) { return sameColour (s.getPixelAt (at.x, at.y), panelLook.getPixelAt (saveFill.x, saveFill.y), 3); });
    };

    auto presetsInFile = [&] {
        std::vector<juce::XmlElement> found;

        if (auto xml = juce::XmlDocument::parse (app.presetsFile()))
            for (auto* p : xml->getChildWithTagNameIterator ("Preset"))
                if (p->getStringAttribute ("name") == name)
                    found.push_back (*p);

        return found;
    };

    // A note, then saved under a typed name: the panel opens with the field focused.
    ASSERT_TRUE (app.click (cell (0, 2, pitch)));
    ASSERT_TRUE (app.waitForScreen ([&] (auto& s) { return cellHasNote (s, 0, 2, pitch); }));
    ASSERT_TRUE (openPanel());
    ASSERT_TRUE (app.type (name));
    ASSERT_TRUE (app.click (inPresetsPanel (panel.saveButton.getBounds().getCentre())));
    ASSERT_TRUE (app.waitFor ([&] { return presetsInFile().size() == 1; }));

    // Another note after the save; the preset's double-click takes it away again.
    ASSERT_TRUE (app.waitForScreen ([&] (auto& s) { return cellHasNote (s, 0, 2, pitch); })); // the mask is gone
    ASSERT_TRUE (app.click (cell (0, 9, pitch)));
    ASSERT_TRUE (app.waitForScreen ([&] (auto& s) { return cellHasNote (s, 0, 9, pitch); }));

    manager().savePreset (name); // this process's list gets the same one row
    panel.presetsList.updateContent();
    auto* row = dynamic_cast<PresetsPanel::Row*> (panel.presetsList.getComponentForRowNumber (0));
    ASSERT_NE (row, nullptr);
    // Between the slot combo and the name: a part of the row the list itself handles.
    const auto rowPoint = inPresetsPanel (panel.getLocalPoint (row, juce::Point<int> (row->slotCombo.getRight() + 2, row->getHeight() / 2)));
    ASSERT_TRUE (openPanel());
    ASSERT_TRUE (app.doubleClick (rowPoint));
    ASSERT_TRUE (app.waitForScreen ([&] (auto& s) { return cellIsEmpty (s, 0, 9, pitch) && cellHasNote (s, 0, 2, pitch); }));

    ASSERT_NO_FATAL_FAILURE (quitAndReadState());

    // The file holds the preset once, with the riffs as they were saved, which are the riffs the
    // program ended with.
    const auto presets = presetsInFile();
    ASSERT_EQ (presets.size(), 1u);

    for (int i = 0; i < 4; ++i)
    {
        auto tag = "Sequencer" + juce::String (i);
        auto* inPreset = presets[0].getChildByName (tag);
        auto* inState = savedXml->getChildByName (tag);
        ASSERT_TRUE (inPreset != nullptr && inState != nullptr) << tag;
        EXPECT_TRUE (inPreset->isEquivalentTo (inState, false)) << inPreset->toString() << inState->toString();
    }

    EXPECT_EQ (savedRiff (0).getStep (2), SequencerStepView::newNote (pitch));
    EXPECT_EQ (savedRiff (0).getStep (9).initialized, 0);
    EXPECT_EQ (savedXml->getStringAttribute ("loaded-preset"), name);
}

TEST_F (EndToEnd, LearnArmsABoxAndCollapseShrinksTheWindow)
{
    ASSERT_NO_FATAL_FAILURE (startApp());
    auto& learn = *editor->headerPanel->learnButton;
    auto* diceBox = editor->midiMappingPanel->getBox ((u8) CommandId::globalDice);
    ASSERT_NE (diceBox, nullptr);
    const auto box = diceBox->getBounds();
    ASSERT_FALSE (box.isEmpty());

    // Learn on: the overlay tints the window and dims the step grid (an empty cell, no box on it).
    const auto cellFill = SequencerViewLayout::cellColour (4, riff (0).getRange(), riff (0).getQuantization(), SequencerViewLayout::isBlackKey (pitch));
    const auto dimmed = cellFill.overlaidWith (juce::Colours::black.withAlpha ((juce::uint8) 0x1a)).overlaidWith (juce::Colours::black.withAlpha ((juce::uint8) 0x80));
    ASSERT_TRUE (app.click (area (learn).getCentre()));
    ASSERT_TRUE (app.waitForScreen ([&] (auto& s) { return cellIs (s, 0, 4, pitch, dimmed); }));

    // A click on the dice's box arms it: its frame turns red.
    auto redFrame = [&] (const juce::Image& s) {
        return countPixels (s, { box.getX(), box.getY() + 2, 1, box.getHeight() - 4 }, zarvel::Colours::transportStop, 2) == box.getHeight() - 4;
    };
    ASSERT_FALSE (redFrame (app.screenshot()));
    ASSERT_TRUE (app.click (box.getCentre()));
    ASSERT_TRUE (app.waitForScreen (redFrame));

    // Learn off, then the collapse button: the window shrinks to the small size and the editor is
    // laid out anew in it.
    ASSERT_TRUE (app.click (area (learn).getCentre()));
    ASSERT_TRUE (app.waitForScreen ([&] (auto& s) { return cellIsEmpty (s, 0, 4, pitch); }));
    ASSERT_TRUE (app.click (area (*editor->headerPanel->collapseButton).getCentre()));
    ASSERT_TRUE (app.waitFor ([&] { return app.editorOnScreen().getWidth() == 820 && app.editorOnScreen().getHeight() == 615; }))
        << app.windowOnScreen().toString();
    editor->setSize (820, 615);
    ASSERT_TRUE (app.waitForScreen ([&] (auto& s) { return s.getWidth() == 820 && cellIsEmpty (s, 0, 4, pitch) && cellIsEmpty (s, 0, 15, pitch); }));

    ASSERT_NO_FATAL_FAILURE (quitAndReadState());
    EXPECT_EQ (savedXml->getIntAttribute ("editor-width"), 820);
    EXPECT_EQ (savedXml->getIntAttribute ("editor-height"), 615);
}

// JUCE's Standalone reads its settings file before the plug-in exists: one nested deeper than
// JUCE's parser can take once ended the program at every start.
TEST_F (EndToEnd, AnUnreadableSettingsFileIsKeptAsideAndTheProgramStartsWithItsDefaults)
{
    const auto text = "<PROPERTIES><VALUE name=\"audioSetup\">" + juce::String::repeatedString ("<x>", 50000)
        + juce::String::repeatedString ("</x>", 50000) + "</VALUE></PROPERTIES>";
    ASSERT_TRUE (app.settingsFile().getParentDirectory().createDirectory());
    ASSERT_TRUE (app.settingsFile().replaceWithText (text));

    ASSERT_NO_FATAL_FAILURE (startApp());
    EXPECT_EQ (app.settingsFile().getSiblingFile ("Zarvel.settings.bad").loadFileAsString(), text);

    // It quits as ever, writing a settings file of its own with the plug-in's state.
    ASSERT_NO_FATAL_FAILURE (quitAndReadState());
    EXPECT_EQ (savedRiff (0).getStep (4), riff (0).getStep (4));
    EXPECT_EQ (app.settingsFile().getSiblingFile ("Zarvel.settings.bad").loadFileAsString(), text);
}
