/*
 * Tests, on a real Processor in a scoped user folder, how edits pick their riffs and become undo
 * steps. EditTargets chooses the riffs an edit reaches: the riff given, or riffs 0 to 3 in all
 * mode, and each riff's isEditTarget must agree with contains. UndoGesture wraps a run of changes
 * in one undo step. EditPath's one-shot helpers either group a change into a single step or apply
 * it with no step of their own.
 */
#include "EditPath.h"
#include "Processor.h"
#include "TestSupport.h"
#include <gtest/gtest.h>

using namespace zarvel;

namespace
{
struct EditPaths : ::testing::Test
{
    // Runs before the members are destroyed, so queued messages are handled while the processor
    // still exists.
    ~EditPaths() override { zt::drainMessages(); }

    // No bounds check on i; the tests only pass 0 to 3.
    Riff& riff (int i) { return *manager.sequencers[(size_t) i]; }
    UndoManager& undo() { return manager.undoManager; }

    /** The riffs forEach visits, in its order: "13" for riffs 1 and 3. */
    std::string visited (EditTargets t)
    {
        std::string s;
        // Relies on riff indices being single digits.
        t.forEach (manager, [&] (Riff& r) { s += (char) ('0' + r.getRiffIndex()); });
        return s;
    }

    // Declared before processor so the folder is set up before the processor is built and removed
    // after it.
    zt::ScopedUserFolder user;
    Processor processor;
    Manager& manager = processor.manager;
};
} // namespace

TEST_F (EditPaths, TargetsAreTheRiffOrAllFourAndTheFlagsFollowTheSameRule)
{
    for (bool all : { false, true })
    {
        for (u8 selection = 0; selection < 4; ++selection)
        {
            SCOPED_TRACE (::testing::Message() << "all " << all << ", riff " << (int) selection);
            manager.setSelectedRiff (selection);
            manager.setAllMode (all);

            // For example, all false with selection 2 expects "2", and all true expects "0123"
            // whatever is selected.
            const auto expected = all ? std::string ("0123") : std::string (1, (char) ('0' + selection));
            EXPECT_EQ (visited (EditTargets::ofSelection (manager)), expected);
            EXPECT_EQ (visited (EditTargets::ofRiff (manager, selection)), expected);
            EXPECT_EQ (EditTargets::ofSelection (manager).isAll(), all);

            for (int i = 0; i < 4; ++i)
                EXPECT_EQ (riff (i).isEditTarget(), EditTargets::ofSelection (manager).contains (i)) << i;
        }
    }

    // A page's controls reach their own riff whatever is selected; no riff outside 0 to 3.
    manager.setAllMode (false);
    EXPECT_EQ (visited (EditTargets::ofRiff (manager, 2)), "2");
    // An index outside 0 to 3 reaches nothing unless all mode is on, which ignores the index.
    EXPECT_EQ (visited (EditTargets::of (false, 4)), "");
    EXPECT_EQ (visited (EditTargets::of (false, -1)), "");
    EXPECT_EQ (visited (EditTargets::of (true, -1)), "0123");
}

TEST_F (EditPaths, AGestureIsOneStepClosedAtItsEndOrWhenDestroyed)
{
    // currentIndex counts the undo steps closed so far.
    const auto steps = [this] { return (int) undo().currentIndex; };

    {
        UndoGesture g;
        EXPECT_FALSE (g.isOpen());
        g.close(); // nothing open: nothing to end
        EXPECT_EQ (steps(), 0);

        g.open (undo());
        riff (0).setTie (true);
        g.open (undo()); // a second open joins the step
        riff (0).setSustain (true);
        EXPECT_TRUE (undo().actionStarted);
        g.close();
        // A second close finds nothing open and adds no step.
        g.close();
        EXPECT_EQ (steps(), 1);
        EXPECT_FALSE (g.isOpen());

        g.open (undo());
        riff (0).setStepsCount (12);
    } // destroyed mid-gesture: the step is closed
    EXPECT_FALSE (undo().actionStarted);
    EXPECT_EQ (steps(), 2);

    // An Undo mid-gesture closes the step; the next change opens a new one, and the release ends
    // that one only.
    UndoGesture g;
    g.open (undo());
    riff (0).setStepsCount (20);
    // The step opened for 20 is undone whole, so the count stays at 2.
    undo().undo();
    EXPECT_EQ (riff (0).getStepsCount(), 12);
    EXPECT_EQ (steps(), 2);
    g.open (undo());
    riff (0).setStepsCount (24);
    g.close();
    EXPECT_EQ (steps(), 3);
    // Undoing walks back 24 to 12, then 12 to the default 16, then tie and sustain off together as
    // one step.
    undo().undo();
    EXPECT_EQ (riff (0).getStepsCount(), 12);
    undo().undo();
    EXPECT_EQ (riff (0).getStepsCount(), 16);
    EXPECT_TRUE (riff (0).isTieOn() && riff (0).isSustainOn());
    undo().undo();
    EXPECT_FALSE (riff (0).isTieOn() || riff (0).isSustainOn());
}

TEST_F (EditPaths, OneShotEditsMakeOneStepWhenTheyChangeSomethingAndApplyMakesNone)
{
    manager.setAllMode (true);
    EditPath::applyInOneStep (manager, EditTargets::ofSelection (manager), [] (Riff& r) { r.setTie (true); });
    EXPECT_EQ (undo().currentIndex, 1);
    EXPECT_FALSE (undo().actionStarted);

    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (riff (i).isTieOn()) << i;

    EditPath::inOneStep (manager, [] {});
    EditPath::applyInOneStep (manager, EditTargets::ofSelection (manager), [] (Riff& r) { r.setTie (true); });
    // Setting a tie that is already on changes nothing, and an empty inOneStep opens no step.
    EXPECT_EQ (undo().currentIndex, 1) << "no step when nothing changes";
    EXPECT_FALSE (undo().actionStarted);

    // apply adds no step and leaves none open.
    EditPath::apply (manager, EditTargets::ofRiff (manager, 1), [] (Riff& r) { r.setSustain (true); });
    EXPECT_EQ (undo().currentIndex, 1);
    EXPECT_FALSE (undo().actionStarted);

    undo().undo();
    undo().undo();

    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE (riff (i).isTieOn()) << i;
}
