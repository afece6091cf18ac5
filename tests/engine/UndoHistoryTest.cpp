#include "Recorders.h"
#include "UndoManager.h"
#include "UserScales.h"
#include "RiffSupport.h"
#include <gtest/gtest.h>
#include <atomic>
#include <sstream>
#include <thread>

using namespace zarvel;

namespace
{
using zt::note;

/** Every field an undo brings back, as one comparable string. */
std::string describe (const Riff& r)
{
    std::ostringstream o;
    for (auto& s : r.getSteps())
        o << (int) s.initialized << (int) s.active << ',' << s.pitch << ',' << (int) s.duration << ',' << (int) s.volume << ','
          << (int) s.density << (int) s.lockPitch << (int) s.lockDuration << (int) s.lockVolume << (int) s.lockDensity << ' ';
    const auto& d = r.getDice();
    o << "| count " << (int) r.getStepsCount() << " range " << (int) r.getRange().start << '-' << (int) r.getRange().end
      << " q " << r.getQuantization() << " shuffle " << r.getShuffle() << " motion " << (int) r.getMotion()
      << " tie " << r.isTieOn() << " sustain " << r.isSustainOn() << " inf " << r.isInfinityOn() << '/' << (int) r.getInfinityTimes()
      << " octave " << (int) r.getOctaveState() << " active " << r.isActive()
      << " | dice " << d.getPitch().getStart() << '-' << d.getPitch().getEnd() << ' ' << d.getDuration().getStart() << '-' << d.getDuration().getEnd()
      << ' ' << d.getVolume().getStart() << '-' << d.getVolume().getEnd() << ' ' << d.getDensity().getStart() << '-' << d.getDensity().getEnd()
      << " locks " << d.isLockPitchOn() << d.isLockDurationOn() << d.isLockVolumeOn() << d.isLockDensityOn()
      << " notes " << (int) d.getActiveNotes() << '/' << (int) d.getRootNotes() << '/' << d.isRootNotesOn() << '/' << (int) d.getDensitySteps()
      << " | scale " << r.getScale().getTypeId() << " key " << (int) r.getScale().getKey();
    return o.str();
}

struct Undo : ::testing::Test
{
    juce::CriticalSection callbackLock;
    Playhead playhead;
    Riff r0 { playhead, 0 }, r1 { playhead, 1 }, r2 { playhead, 2 }, r3 { playhead, 3 };
    UndoManager history { callbackLock, { &r0, &r1, &r2, &r3 } };

    ~Undo() override { zt::drainMessages(); }

    std::string all() const { return describe (r0) + "\n" + describe (r1) + "\n" + describe (r2) + "\n" + describe (r3); }

    template <typename Change>
    void edit (Change change)
    {
        history.startUndoableAction();
        change();
        history.endUndoableAction();
    }
};

using E = zt::Events;
}

TEST_F (Undo, NothingToUndoChangesNothing)
{
    zt::RiffRecorder rec { r1 };
    const auto before = all();

    history.undo();

    EXPECT_EQ (all(), before);
    EXPECT_EQ (history.currentIndex, 0);
    EXPECT_TRUE (rec.take().empty());
}

TEST_F (Undo, EveryRiffFieldComesBackAndOnlyThose)
{
    const auto before = all();

    edit ([&] {
        for (int i = 0; i < 16; ++i)
            r1.setStep ((u8) i, note (50 + i));
        zt::step (r1, 3).lockPitch = 1;
        r1.setStepsCount (24);
        r1.setRange ({ 2, 20 });
        r1.setQuantization (noteLength1_8T);
        r1.setShuffle (40.0);
        r1.setMotion (Motion::pingPong);
        r1.setTie (true);
        r1.setSustain (true);
        r1.setInfinity (true);
        r1.setInfinityTimes (7);
        r1.setActive (false);
        r1.getDice().setPitch ({ 30, 90 });
        r1.getDice().setDuration ({ 10, 20 });
        r1.getDice().setVolume ({ 5, 50 });
        r1.getDice().setDensity ({ 2, 3 });
        r1.getDice().setLockPitch (true);
        r1.getDice().setLockDuration (true);
        r1.getDice().setLockVolume (true);
        r1.getDice().setLockDensity (true);
        r1.getDice().setActiveNotes (9);
        r1.getDice().setRootNotes (2);
        r1.getDice().setRootNotesOn (false);
        r1.getDice().setDensitySteps (5);
        r1.getScale().setType (12);
        r1.setKey (5);
        r1.setOctaveState (3, false);
        r3.setPitchForAllSteps (40);

        // Outside the snapshot: these stay as edited.
        r1.setMode (Mode::density);
    });

    ASSERT_NE (all(), before);
    history.undo();

    EXPECT_EQ (all(), before);
    EXPECT_EQ (r1.getMode(), Mode::density);
    EXPECT_EQ (r3.getPitchForAllSteps(), 40);
}

TEST_F (Undo, RestorePostsOnlyWhatChanged)
{
    zt::RiffRecorder rec { r0 };
    edit ([&] { r0.setQuantization (noteLength1_8); r0.setStep (2, note (64)); });
    rec.take();

    history.undo();

    // The scale setter has no change check: it always posts.
    EXPECT_EQ (rec.take(), (E { "step:2", "quantization:7", "scaleType:4" }));
}

TEST_F (Undo, ChainsOfEditsAndUndosHaveNoRedo)
{
    const auto s0 = all();
    edit ([&] { r0.setStep (0, note (60)); r2.setStepsCount (32); });
    const auto s1 = all();
    edit ([&] { r0.setStep (1, note (62)); r2.getDice().setPitch ({ 40, 41 }); });

    history.undo();
    EXPECT_EQ (all(), s1);
    history.undo();
    EXPECT_EQ (all(), s0);
    history.undo();
    EXPECT_EQ (all(), s0);
    EXPECT_EQ (history.currentIndex, 0);

    // After an undo a new edit takes the undone entry's place: the undone edit never comes back.
    edit ([&] { r0.setStep (0, note (60)); });
    const auto s2 = all();
    history.undo();
    EXPECT_EQ (all(), s0);
    edit ([&] { r1.setTie (true); });
    history.undo();
    EXPECT_EQ (all(), s0);
    EXPECT_NE (all(), s2);
}

TEST_F (Undo, KeyChangeComesBackWithTheOriginalPitches)
{
    r0.getScale().setType (1);
    for (int i = 0; i < 8; ++i)
        r0.setStep ((u8) i, note (60 + i)); // in and out of the scale
    const auto before = all();

    edit ([&] { r0.setKey (2); });
    edit ([&] { r0.setKey (11); });
    ASSERT_NE (all(), before);

    history.undo();
    history.undo();
    EXPECT_EQ (all(), before);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (r0.getStep (i).pitch, 60 + i);
}

TEST_F (Undo, StepsBeyondTheCountComeBack)
{
    r1.setStepsCount (32);
    for (int i = 0; i < 32; ++i)
        r1.setStep ((u8) i, note (40 + i));
    const auto full = all();

    edit ([&] { r1.setStepsCount (8); });
    const auto shortened = all();
    edit ([&] { r1.erase(); }); // empties all 64 steps, also the hidden ones

    // The snapshot of the erase holds steps 8 to 31 beyond its own count of 8.
    history.undo();
    EXPECT_EQ (all(), shortened);
    EXPECT_EQ (r1.getStep (20).pitch, 60);
    EXPECT_EQ (r1.getStep (20).initialized, 1);

    history.undo();
    EXPECT_EQ (all(), full);

    // Steps at and beyond the count in force when the undo runs land too.
    edit ([&] { r1.erase(); r1.setStepsCount (8); });
    history.undo();
    EXPECT_EQ (all(), full);
}

TEST_F (Undo, RingHoldsFortyEntries)
{
    std::vector<std::string> states { all() };

    for (int i = 0; i < UndoManager::historySize + 1; ++i)
    {
        edit ([&] { r2.setStep (0, note (20 + i)); });
        states.push_back (all());
    }

    EXPECT_EQ (history.currentIndex, 1);

    // 41 edits: the first one's snapshot was overwritten, so the oldest reachable state is the one
    // after edit 1.
    for (int i = 0; i < UndoManager::historySize; ++i)
    {
        history.undo();
        EXPECT_EQ (all(), states[(size_t) (UndoManager::historySize - i)]) << "undo " << i + 1;
    }

    history.undo();
    EXPECT_EQ (all(), states[1]);
    EXPECT_EQ (r2.getStep (0).pitch, 20);
}

TEST_F (Undo, OpenActionIsOneStepAndEndedByUndo)
{
    const auto s0 = all();
    edit ([&] { r0.setShuffle (10.0); });
    const auto s1 = all();

    // A drag: one action from mouse-down to mouse-up; the calls in between take no new snapshot.
    history.startUndoableAction();
    r0.setShuffle (20.0);
    history.startUndoableAction();
    r0.setShuffle (30.0);
    history.startUndoableAction();
    r3.setRange ({ 1, 2 });
    EXPECT_EQ (history.currentIndex, 1);

    // Undo during the gesture closes it and goes back to before the mouse-down.
    history.undo();
    EXPECT_FALSE (history.actionStarted);
    EXPECT_EQ (all(), s1);
    history.endUndoableAction(); // the late mouse-up changes nothing
    EXPECT_EQ (history.currentIndex, 1);

    history.undo();
    EXPECT_EQ (all(), s0);
}

TEST_F (Undo, AnActionThatChangesNothingLeavesNoEntry)
{
    const auto s0 = all();
    edit ([&] { r0.setTie (true); });

    // Nothing, a change and its way back, and what an undo leaves alone (the edit page, the
    // for-all values): no entry, so the next undo is the tie's.
    edit ([] {});
    edit ([&] { r1.setStepsCount (40); r1.setStepsCount (16); });
    edit ([&] { r2.setMode (Mode::velocity); });
    EXPECT_EQ (history.currentIndex, 1);
    EXPECT_FALSE (history.actionStarted);

    // An undo during an action that changed nothing yet is the previous edit's.
    history.startUndoableAction();
    history.undo();
    EXPECT_EQ (all(), s0);
    EXPECT_EQ (history.currentIndex, 0);

    // The extra state counts as a change of its own.
    struct Tempo : UndoManager::ExtraState
    {
        double bpm = 120.0;
        double take() override { return bpm; }
        void restore (double v) override { bpm = v; }
        void restored() override {}
    } tempo;

    history.setExtraState (&tempo);
    edit ([&] { tempo.bpm = 90.0; });
    edit ([&] { tempo.bpm = 90.0; });
    EXPECT_EQ (history.currentIndex, 1);
    history.undo();
    EXPECT_EQ (tempo.bpm, 120.0);
    history.setExtraState (nullptr);
    EXPECT_EQ (all(), s0);
}

TEST_F (Undo, AnActionThatChangesNothingKeepsAFullRingWhole)
{
    std::vector<std::string> states { all() };

    for (int i = 0; i < UndoManager::historySize; ++i)
    {
        edit ([&] { r2.setStep (0, note (20 + i)); });
        states.push_back (all());
    }

    // The ring is full: the empty action writes its snapshot over the oldest entry, and gives it
    // back when dropped.
    edit ([] {});

    for (int i = UndoManager::historySize; i > 0; --i)
    {
        history.undo();
        EXPECT_EQ (all(), states[(size_t) (i - 1)]) << "undo " << UndoManager::historySize - i + 1;
    }
}

// A user scale takes another id while an action is open on a full ring, and the action is then
// dropped: the oldest entry it gives back follows the scale too, as every other entry does.
TEST_F (Undo, ARenumberedScaleIsFollowedByTheEntryADroppedActionGivesBack)
{
    zt::UserScalesGuard guard;
    ASSERT_EQ (UserScales::addUserScale ("Mine", { 0, 3, 6 }, 58), 58);
    ASSERT_TRUE (r0.getScale().setType (58));

    for (int i = 0; i < UndoManager::historySize; ++i)
        edit ([&] { r2.setStep (0, note (20 + i)); });

    history.startUndoableAction();
    ASSERT_EQ (UserScales::addUserScale ("Mine", { 0, 3, 6 }, 59), 59);
    history.renumberScales ({ { { 58, 59 } } });
    history.endUndoableAction();
    EXPECT_EQ (r0.getScale().getTypeId(), 59);

    for (int i = 0; i < UndoManager::historySize; ++i)
    {
        history.undo();
        EXPECT_EQ (r0.getScale().getTypeId(), 59) << "undo " << i + 1;
    }
}

TEST_F (Undo, ClearEmptiesTheHistory)
{
    edit ([&] { r0.setTie (true); });
    edit ([&] { r1.setTie (true); });
    history.startUndoableAction();
    r2.setTie (true);

    history.clear();
    EXPECT_EQ (history.currentIndex, 0);
    EXPECT_FALSE (history.actionStarted);

    const auto loaded = all();
    history.endUndoableAction();
    history.undo();
    EXPECT_EQ (all(), loaded);
    EXPECT_EQ (history.currentIndex, 0);

    // A new edit after the clear is undone as usual; nothing older comes back.
    edit ([&] { r3.setTie (true); });
    history.undo();
    EXPECT_EQ (all(), loaded);
    history.undo();
    EXPECT_EQ (all(), loaded);
}

TEST_F (Undo, SnapshotAndRestoreWaitForTheAudioThread)
{
    // A riff edited on another thread under its lock is snapshotted whole, never half-written.
    std::atomic<bool> locked { false }, go { false };
    std::thread writer ([&] {
        const juce::ScopedLock sl (r1.getLock());
        for (int i = 0; i < 8; ++i)
            zt::step (r1, i) = note (100);
        locked = true;
        while (! go)
            std::this_thread::yield();
        for (int i = 8; i < 16; ++i)
            zt::step (r1, i) = note (100);
    });

    while (! locked)
        std::this_thread::yield();

    std::thread editor ([&] { history.startUndoableAction(); });
    std::this_thread::sleep_for (std::chrono::milliseconds (30));
    go = true;
    writer.join();
    editor.join();
    r1.erase();
    history.endUndoableAction();

    history.undo();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (r1.getStep (i).pitch, 100) << i;

    // The restore waits for the block being rendered (the callback lock) before touching a riff.
    edit ([&] { r2.setTie (true); });
    std::atomic<bool> blockStarted { false }, restored { false };
    std::thread audio ([&] {
        const juce::ScopedLock sl (callbackLock);
        blockStarted = true;
        std::this_thread::sleep_for (std::chrono::milliseconds (30));
        restored = ! r2.isTieOn();
    });

    while (! blockStarted)
        std::this_thread::yield();

    history.undo();
    audio.join();
    EXPECT_FALSE (restored);
    EXPECT_FALSE (r2.isTieOn());
}
