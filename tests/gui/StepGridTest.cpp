// Note edits on the pitch page through a real window: set, mute, move, erase, drawn ramps, the
// lock presses and drags, drags far outside the view and the refused press; one undo step each.
#include "PianoRollFixture.h"

using namespace zt;

namespace
{
struct StepGrid : PianoRoll
{
    StepGrid() { show(); }

    const Step& step (int c) { return riff0().getStep (c); }

    void press (int column, int pitch, juce::ModifierKeys mods = {})
    {
        auto m = mouse();
        m.move (cell (column, pitch), mods);
        m.press (cell (column, pitch), mods);
    }

    void dragTo (juce::Point<int> p, juce::ModifierKeys mods = {}) { mouse().drag (p, mods); }
    void dragTo (int column, int pitch, juce::ModifierKeys mods = {}) { dragTo (cell (column, pitch), mods); }
    void release (juce::ModifierKeys mods = {}) { mouse().release ({ 0, 0 }, mods); }

    void clickCell (int column, int pitch, juce::ModifierKeys mods = {})
    {
        press (column, pitch, mods);
        release (mods);
        drainMessages();
    }

    void setLockMode (LockMode m)
    {
        manager().setLockMode (m);
        drainMessages();
    }
};

using zt::names::ctrl;
using zt::names::shift;
} // namespace

TEST_F (StepGrid, PressSetsMutesMovesAndErases)
{
    // A new note: the row's pitch with the defaults.
    clickCell (4, 64);
    EXPECT_EQ (step (4), SequencerStepView::newNote (64));
    EXPECT_EQ (undoSteps(), 1);

    // Its own row mutes and unmutes it; another row moves it, keeping the rest.
    auto s = step (4);
    s.duration = 40;
    s.lockVolume = 1;
    riff0().setStep (4, s);
    clickCell (4, 64);
    EXPECT_EQ (step (4).active, 0);
    clickCell (4, 67);
    EXPECT_EQ (step (4).pitch, 67);
    EXPECT_EQ (step (4).active, 0);
    EXPECT_EQ (step (4).duration, 40);
    EXPECT_EQ (step (4).lockVolume, 1);
    clickCell (4, 67);
    EXPECT_EQ (step (4).active, 1);
    EXPECT_EQ (undoSteps(), 4);

    // Ctrl erases, keeping the fields for a later ramp; Shift does nothing to a press.
    clickCell (4, 60, ctrl);
    EXPECT_EQ (step (4).initialized, 0);
    EXPECT_EQ (step (4).pitch, 67);
    EXPECT_EQ (step (4).duration, 40);
    clickCell (5, 62, shift);
    EXPECT_EQ (step (5), SequencerStepView::newNote (62));
    EXPECT_EQ (undoSteps(), 6);

    // A pitch lock does not keep the hand off a note.
    s = step (5);
    s.lockPitch = 1;
    riff0().setStep (5, s);
    clickCell (5, 70);
    EXPECT_EQ (step (5).pitch, 70);
}

TEST_F (StepGrid, FastDragDrawsARampAcrossTheSkippedColumnsInOneUndoStep)
{
    // Step 5 was a muted empty step: it becomes a muted note, with its values.
    auto muted = step (5);
    muted.active = 0;
    muted.volume = 33;
    riff0().setStep (5, muted);
    drainMessages();

    press (2, 64);
    dragTo (6, 60); // one event, four columns on
    release();
    drainMessages();

    const struct
    {
        int column, pitch;
    } expected[] = { { 2, 64 }, { 3, 63 }, { 4, 62 }, { 5, 61 }, { 6, 60 } };

    for (auto& e : expected)
    {
        EXPECT_EQ (step (e.column).initialized, 1) << e.column;
        EXPECT_EQ (step (e.column).pitch, e.pitch) << e.column;
    }

    EXPECT_EQ (step (5).active, 0);
    EXPECT_EQ (step (5).volume, 33);
    EXPECT_EQ (step (6), SequencerStepView::newNote (60));
    EXPECT_EQ (undoSteps(), 1);

    // From 60 two columns on to 61: the column between gets 60 (60.5 to the even neighbour).
    press (8, 60);
    dragTo (10, 61);
    release();
    EXPECT_EQ (step (9).pitch, 60);
    EXPECT_EQ (step (10).pitch, 61);
    EXPECT_EQ (undoSteps(), 2);
}

TEST_F (StepGrid, DragAlongAMutedNotesRowMutesThatRowUntilItDraws)
{
    for (int c : { 0, 1, 2, 3 })
        note (c, 64);

    note (4, 66);
    press (0, 64); // mutes step 0
    dragTo (1, 64);
    dragTo (2, 64);
    dragTo (4, 64); // step 4's note is on another row: drawing takes over
    dragTo (3, 64);
    release();
    drainMessages();

    EXPECT_EQ (step (0).active, 0);
    EXPECT_EQ (step (1).active, 0);
    EXPECT_EQ (step (2).active, 0);
    EXPECT_EQ (step (4).pitch, 64);
    EXPECT_EQ (step (3).active, 1); // drawn after the muting ended
    EXPECT_EQ (undoSteps(), 1);
}

TEST_F (StepGrid, DragsFarOutsideTheViewStopAtTheEndColumnsAndNeverWrap)
{
    press (1, 64);
    dragTo ({ -100000, cell (0, 62).y }); // column 0, once
    dragTo ({ -200000, cell (0, 66).y }); // ignored: already at column 0
    EXPECT_EQ (step (0).pitch, 62);
    dragTo ({ 100000000, cell (0, 61).y }); // the last column, the ones between drawn
    dragTo ({ 200000000, cell (0, 70).y }); // ignored
    dragTo ({ cell (8, 64).x, 100000 }); // below the view: ignored
    dragTo ({ cell (8, 64).x, -100000 }); // above: ignored
    release();
    drainMessages();

    EXPECT_EQ (step (15).pitch, 61);
    EXPECT_EQ (step (15).initialized, 1);
    EXPECT_EQ (step (7).pitch, 62); // on the line from column 0 (62) to 61, not from 64
    EXPECT_EQ (step (8).pitch, 61);
    EXPECT_EQ (step (16).initialized, 0); // beyond the steps count: untouched
    EXPECT_EQ (step (63).initialized, 0);
    EXPECT_EQ (undoSteps(), 1);
}

TEST_F (StepGrid, ARefusedPressEndsTheGesture)
{
    // On the key column the press maps to no column: no undo step, and the drag edits nothing.
    auto m = mouse();
    m.move ({ 10, cell (0, 64).y });
    m.press ({ 10, cell (0, 64).y });
    dragTo (3, 64);
    dragTo (6, 66);
    release();
    drainMessages();

    for (int c = 0; c < 16; ++c)
        EXPECT_EQ (step (c).initialized, 0) << c;

    EXPECT_EQ (undoSteps(), 0);
}

TEST_F (StepGrid, LockPressesAndDrags)
{
    note (2, 64);
    note (4, 66);
    note (6, 66);

    // Lock notes: a press toggles the pitch lock of a note; on an empty step it changes nothing
    // and makes no undo step.
    setLockMode (LockMode::lockNotes);
    clickCell (2, 70);
    EXPECT_EQ (step (2).lockPitch, 1);
    EXPECT_EQ (step (2).pitch, 64);
    EXPECT_EQ (step (2).lockDuration, 0);
    clickCell (3, 64);
    EXPECT_EQ (step (3), Step());
    EXPECT_EQ (undoSteps(), 1);

    // A drag from the locked note locks the notes it passes; one begun on an empty step clears.
    press (2, 64);
    EXPECT_EQ (step (2).lockPitch, 0);
    dragTo (5, 64);
    release();
    EXPECT_EQ (step (4).lockPitch, 0);
    riff0().setStep (4, [&] { auto s = step (4); s.lockPitch = 1; return s; }());
    riff0().setStep (6, [&] { auto s = step (6); s.lockPitch = 1; return s; }());
    press (3, 64);
    dragTo (7, 64);
    release();
    EXPECT_EQ (step (4).lockPitch, 0);
    EXPECT_EQ (step (6).lockPitch, 0);
    EXPECT_EQ (step (5), Step()); // no note: left alone
    EXPECT_EQ (undoSteps(), 3);

    // Lock steps: all four locks, at the press and for each note dragged over.
    setLockMode (LockMode::lockSteps);
    press (2, 64);
    dragTo (4, 64);
    release();
    drainMessages();

    for (int c : { 2, 4 })
    {
        const auto& s = step (c);
        EXPECT_TRUE (s.lockPitch && s.lockDuration && s.lockVolume && s.lockDensity) << c;
    }

    // Another button than the left one locks too, with the lock mode off.
    setLockMode (LockMode::none);
    clickCell (6, 66, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (step (6).lockPitch, 1);
    EXPECT_EQ (step (6).initialized, 1);
    EXPECT_EQ (undoSteps(), 5);
}

TEST_F (StepGrid, AllModeLockPressReachesEveryRiffButEditsDoNot)
{
    note (2, 64);
    riff (2).setStep (2, [] { Step s; s.lockVolume = 1; s.duration = 30; return s; }());
    manager().setAllMode (true);
    setLockMode (LockMode::lockNotes);

    clickCell (2, 64);

    for (int r = 0; r < 4; ++r)
    {
        EXPECT_EQ (riff (r).getStep (2).lockPitch, 1) << r;
        EXPECT_EQ (riff (r).getStep (2).lockVolume, 0) << r; // the clicked step's flags
    }

    EXPECT_EQ (riff (2).getStep (2).duration, 30);
    EXPECT_EQ (riff (2).getStep (2).initialized, 0);

    // A lock drag and note edits stay on the view's riff.
    for (int r : { 0, 1 })
        riff (r).setStep (3, [] { Step s; s.initialized = 1; s.lockPitch = 1; return s; }());

    press (2, 64); // unlocks step 2 of every riff
    dragTo (3, 64);
    release();
    EXPECT_EQ (riff (1).getStep (2).lockPitch, 0);
    EXPECT_EQ (riff (0).getStep (3).lockPitch, 0);
    EXPECT_EQ (riff (1).getStep (3).lockPitch, 1);

    setLockMode (LockMode::none);
    clickCell (8, 64);
    EXPECT_EQ (riff (0).getStep (8).initialized, 1);
    EXPECT_EQ (riff (1).getStep (8).initialized, 0);
    EXPECT_EQ (undoSteps(), 3);
}
