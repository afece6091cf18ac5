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
        if (HasFailure())
            std::cout << "Standalone's output:\n"
                      << app.log() << std::endl;
    }

    /** Starts the Standalone and waits for its first paint: riff 0's empty grid. */
    void startApp()
    {
        ASSERT_TRUE (app.start()) << app.log();
        ASSERT_TRUE (app.waitForScreen ([&] (auto& s) { return cellIsEmpty (s, 0, 4, pitch); })) << app.log();
    }

    /** A component of the editor, in editor coordinates. */
    juce::Rectangle<int> area (juce::Component& c) { return editor->getLocalArea (&c, c.getLocalBounds()); }

    /** A control of the presets panel where it stands when the panel is open. */
    juce::Point<int> inPresetsPanel (juce::Component& c)
    {
        return editor->getLayout().sidePanel.getPosition() + c.getBounds().getCentre();
    }

    SequencerPanel& page() { return *editor->sequencerPanels[0]; }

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
    startApp();
    const Step empty = riff (0).getStep (4);

    // A click in the grid sets a note.
    ASSERT_TRUE (app.click (cell (0, 4, pitch)));
    ASSERT_TRUE (app.waitForScreen ([&] (auto& s) { return cellHasNote (s, 0, 4, pitch); }));

    // Typed into the steps box: twelve steps, wider columns; the note follows its column.
    const auto oldNoteCentre = cell (0, 4, pitch);
    ASSERT_TRUE (app.click (area (*page().stepsBox).getCentre()));
    ASSERT_TRUE (app.type ("12"));
    ASSERT_TRUE (app.key ("Return"));
    riff (0).setStepsCount (12);
    drainMessages();
    ASSERT_NE (cell (0, 4, pitch), oldNoteCentre);
    ASSERT_TRUE (app.waitForScreen ([&] (auto& s) {
        return cellHasNote (s, 0, 4, pitch) && ! sameColour (s.getPixelAt (oldNoteCentre.x, oldNoteCentre.y), zarvel::Colours::notes, 2);
    }));

    // The dice redraws the grid; Ctrl+Z brings back every pixel of it.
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

    // Riff 2 selected: its empty page, and the selection backdrop (wider than a button, shifted
    // left) moves on: a point left of the first button that only its backdrop covers, and one right
    // of the second that only that one's covers.
    auto backdropPoint = [&] (int i) {
        auto b = area (*editor->controlPanel->riffButtons[(size_t) i]);
        return i == 0 ? juce::Point<int> (b.getX() - b.getWidth() * 2 / 3, b.getY() + b.getHeight() / 8)
                      : juce::Point<int> (b.getRight() + b.getWidth() / 10, b.getY() + b.getHeight() / 8);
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
    riff (1).setStepsCount (12);
    drainMessages();
    ASSERT_TRUE (app.waitForScreen ([&] (auto& s) { return cellHasNote (s, 1, 4, pitch); }));

    quitAndReadState();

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
