/*
 * Tests how controller commands are dispatched. Each test sends command and value pairs through
 * processor.commands under the callback lock, then reads the manager's or riffs' state. The
 * Dispatch fixture builds a processor in a user folder of its own and snapshots its starting state
 * as XML, so every table case can begin from the same state. EachCommandsArithmetic pairs each
 * command with values, an optional setup, a reader and an expected number. The other tests cover
 * which riffs are targeted, each riff's loop end, ids that have no command, and triggers below
 * 127.
 */
#include "ManagerRecorder.h"
#include "Recorders.h"
#include "Processor.h"
#include "RiffSupport.h"
#include <gtest/gtest.h>
#include <functional>

using namespace zarvel;

namespace
{
using zt::note;
using zt::riffXml;

struct Dispatch : ::testing::Test
{
    Dispatch()
    {
        // The snapshot is taken before any command is sent, and reset() reloads it before each
        // case.
        manager.saveStateToXml (&initial, false);
    }

    // The destructor body runs before the members are destroyed, so messages the commands queued
    // are delivered while the processor and manager still exist.
    ~Dispatch() override { zt::drainMessages(); }

    /** A controller value as the audio callback hands it over: inside the callback lock. */
    void send (u8 command, u8 value)
    {
        const juce::ScopedLock sl (processor.getCallbackLock());
        processor.commands.controllerValueChanged (command, value);
    }

    /** Back to the state the instance started with. */
    void reset()
    {
        manager.loadStateFromXml (&initial, false);
        // The load's queued notifications are handled here, so none spill into the next case or
        // into a recorder made later.
        zt::drainMessages();
    }

    // The whole state as one string, so a single comparison shows whether anything at all changed.
    juce::String state()
    {
        juce::XmlElement e ("State");
        manager.saveStateToXml (&e, false);
        return e.toString();
    }

    // Indices run from 0 to 3, so index 2 is the riff the commands call Riff 3.
    Riff& riff (int i) { return *manager.sequencers[(size_t) i]; }

    // Members are built in declaration order and destroyed in reverse, so the user folder exists
    // before the processor is made and outlives it.
    zt::ScopedUserFolder user;
    Processor processor;
    // Valid because processor is declared, and therefore constructed, before this reference.
    Manager& manager = processor.manager;
    juce::XmlElement initial { "State" };
};

using Prepare = std::function<void (Manager&)>;
using Read = std::function<int (Manager&)>;

// The table's readers look at riff 0 because the selection starts there, as the case "Select Riff
// 3 at 126" expects.
Riff& first (Manager& m) { return *m.sequencers[0]; }

// Used by the commands whose effect depends on the page: Lock Dice, Dice Range Start and Dice
// Range End.
Prepare inMode (Mode mode)
{
    return [mode] (Manager& m) { first (m).setMode (mode); };
}
// Packs a range into one number. For example, 60 to 72 becomes 60072. This stays readable while
// the end is below 1000.
int range (const juce::Range<int>& r) { return r.getStart() * 1000 + r.getEnd(); }

/** The dice range that the riff's mode edits, as start * 1000 + end. */
int diceRangeOfMode (Manager& m)
{
    auto& r = first (m);
    // A mode outside the four listed cases returns -1, which matches no expected value.
    switch (r.getMode())
    {
        case Mode::pitch: return range (r.getDice().getPitch());
        case Mode::duration: return range (r.getDice().getDuration());
        case Mode::velocity: return range (r.getDice().getVolume());
        case Mode::density: return range (r.getDice().getDensity());
    }
    return -1;
}

// values are sent in order; an empty setup is skipped; read's result is compared with expected.
struct Case
{
    const char* name;
    u8 command;
    std::vector<u8> values;
    Prepare setup;
    Read read;
    int expected;
};
}

TEST_F (Dispatch, EachCommandsArithmetic)
{
    const Read selected = [] (Manager& m) { return (int) m.selectedRiff.load(); };
    const Read lockMode = [] (Manager& m) { return (int) m.lockMode.load(); };
    const Read key = [] (Manager& m) { return (int) first (m).getScale().getKey(); };
    const Read mode = [] (Manager& m) { return (int) first (m).getMode(); };
    const Read motion = [] (Manager& m) { return (int) first (m).getMotion(); };
    const Read scaleType = [] (Manager& m) { return (int) first (m).getScale().getTypeId(); };
    const Read rangeStart = [] (Manager& m) { return (int) first (m).getRange().start; };
    const Read rangeEnd = [] (Manager& m) { return (int) first (m).getRange().end; };
    const Read quantization = [] (Manager& m) { return (int) first (m).getQuantization(); };
    // Reads shuffle in thousandths, so a fraction shows. Value 1 gives 787, that is 100 × 1 / 127
    // ≈ 0.787, and 127 gives 100000.
    const Read shuffleThousandths = [] (Manager& m) { return (int) std::round (first (m).getShuffle() * 1000.0); };
    const Read steps = [] (Manager& m) { return (int) first (m).getStepsCount(); };
    const Read pitchForAll = [] (Manager& m) { return (int) first (m).getPitchForAllSteps(); };
    const Read durationForAll = [] (Manager& m) { return (int) first (m).getDurationForAllSteps(); };
    const Read volumeForAll = [] (Manager& m) { return (int) first (m).getVolumeForAllSteps(); };
    const Read octave = [] (Manager& m) { return (int) first (m).getOctaveState(); };
    const Read pitch0 = [] (Manager& m) { return first (m).getStep (0).pitch; };
    const Read pitch2 = [] (Manager& m) { return first (m).getStep (2).pitch; };
    const Read activeNotes = [] (Manager& m) { return (int) first (m).getDice().getActiveNotes(); };
    const Read infinityTimes = [] (Manager& m) { return (int) first (m).getInfinityTimes(); };
    const Read densitySteps = [] (Manager& m) { return (int) first (m).getDice().getDensitySteps(); };
    const Read rootNotes = [] (Manager& m) { return (int) first (m).getDice().getRootNotes(); };
    const Read allMode = [] (Manager& m) { return (int) m.allMode.load(); };
    const Read thirdActive = [] (Manager& m) { return (int) m.sequencers[2]->isActive(); };
    const Read tie = [] (Manager& m) { return (int) first (m).isTieOn(); };
    const Read sustain = [] (Manager& m) { return (int) first (m).isSustainOn(); };
    const Read infinity = [] (Manager& m) { return (int) first (m).isInfinityOn(); };
    const Read rootNotesOn = [] (Manager& m) { return (int) first (m).getDice().isRootNotesOn(); };
    // Packs the four dice locks as decimal digits: pitch is thousands, duration hundreds, velocity
    // tens, density units. So 1000 means only the pitch lock is on.
    const Read diceLocks = [] (Manager& m) {
        auto& d = first (m).getDice();
        return d.isLockPitchOn() * 1000 + d.isLockDurationOn() * 100 + d.isLockVolumeOn() * 10 + d.isLockDensityOn();
    };

    // Every step sounds in one of the twelve classes, so a fit moves some of them.
    const Read fitted = [] (Manager& m) {
        // Returns 0 as soon as one playing note's pitch class, taken relative to the key, is
        // outside the scale. Adding 120 keeps the difference non-negative: pitch 0 with key 11
        // gives 109 % 12 = 1.
        auto& r = first (m);
        for (int i = 0; i < r.getStepsCount(); ++i)
            if (r.getStep (i).isPlayingNote() && ! r.getScale().contains ((r.getStep (i).pitch - r.getScale().getKey() + 120) % 12))
                return 0;
        return 1;
    };

    // An empty function, which the case loop skips.
    const Prepare none;
    // Pitches 60 to 71 and then 60 to 63, so all twelve pitch classes are played.
    const Prepare chromaticSteps = [] (Manager& m) { for (int i = 0; i < 16; ++i) first (m).setStep ((u8) i, note (60 + i % 12)); };
    const Prepare noteAtZero = [] (Manager& m) { first (m).setStep (0, note (60)); };
    const Prepare lockNotes = [] (Manager& m) { m.setLockMode (LockMode::lockNotes); };
    const Prepare thirdOff = [] (Manager& m) { m.sequencers[2]->setActive (false); };
    const Prepare allOn = [] (Manager& m) { m.setAllMode (true); };
    const Prepare startAt4 = [] (Manager& m) { first (m).setRange ({ 4, 6 }); };
    const Prepare tieOn = [] (Manager& m) { first (m).setTie (true); };
    // With ten active notes, the expected root counts follow them: 64 gives 5, 108 gives 9 and 127
    // gives all 10.
    const Prepare tenActive = [] (Manager& m) { first (m).getDice().setActiveNotes (10); first (m).getDice().setRootNotes (7); };

    // Boundary pairs pin where each result begins. Motion Direction changes at 42/43 and 85/86;
    // Octave Transpose changes at 25/26, 51/52, 76/77 and 102/103; Quantization at 10/11 and
    // 117/118. Transpose Up twice moves 60 to 62, and Octave Transpose at 127 moves 60 to 84. The
    // expected values show the pitch dice range starting at 60 to 72. That is why a start of 100
    // stops at 72 (72072) and an end of 10 stops at 60 (60060).
    const Case cases[] {
        // Triggers act on 127 only, every time.
        { "Select Riff 3 at 126", 3, { 126 }, none, selected, 0 },
        { "Select Riff 3", 3, { 127 }, none, selected, 2 },
        { "Key D at 126", 27, { 126 }, none, key, 0 },
        { "Key D", 27, { 127 }, none, key, 2 },
        { "Mode: Density", 48, { 127 }, none, mode, 3 },
        { "Mode: Density at 0", 48, { 0 }, none, mode, 0 },
        { "Transpose Up at 126", 55, { 126 }, noteAtZero, pitch0, 60 },
        { "Transpose Up twice", 55, { 127, 127 }, noteAtZero, pitch0, 62 },
        { "Shift Right twice", 53, { 127, 127 }, [] (Manager& m) { first (m).setStep (0, note (64)); }, pitch2, 64 },
        { "Lock Notes", 70, { 127 }, none, lockMode, 1 },
        { "Lock Notes twice", 70, { 127, 127 }, none, lockMode, 0 },
        { "Lock Notes at 126", 70, { 126 }, none, lockMode, 0 },
        { "Lock Steps over lock notes", 71, { 127 }, lockNotes, lockMode, 2 },
        { "Lock Steps twice", 71, { 127, 127 }, none, lockMode, 0 },

        // Toggles: 64 and up is on.
        { "Riff 3 Active at 10, not a target", 7, { 10 }, none, thirdActive, 0 },
        { "Riff 3 Active at 64", 7, { 64 }, thirdOff, thirdActive, 1 },
        { "Riff 3 Active at 63", 7, { 63 }, none, thirdActive, 0 },
        { "All Mode at 64", 9, { 64 }, none, allMode, 1 },
        { "All Mode at 63", 9, { 63 }, allOn, allMode, 0 },
        { "Tie Notes at 64", 43, { 64 }, none, tie, 1 },
        { "Tie Notes at 63", 43, { 63 }, tieOn, tie, 0 },
        { "Sustain Notes at 127", 44, { 127 }, none, sustain, 1 },
        { "Infinity On/Off at 64", 75, { 64 }, none, infinity, 1 },
        { "Root Notes Active at 63", 79, { 63 }, none, rootNotesOn, 0 },
        { "Lock Dice, pitch page", 72, { 64 }, inMode (Mode::pitch), diceLocks, 1000 },
        { "Lock Dice, duration page", 72, { 64 }, inMode (Mode::duration), diceLocks, 100 },
        { "Lock Dice, velocity page", 72, { 64 }, inMode (Mode::velocity), diceLocks, 10 },
        { "Lock Dice, density page", 72, { 64 }, inMode (Mode::density), diceLocks, 1 },

        // Continuous commands.
        { "Motion Direction 42", 20, { 42 }, none, motion, 0 },
        { "Motion Direction 43", 20, { 43 }, none, motion, 1 },
        { "Motion Direction 85", 20, { 85 }, none, motion, 1 },
        { "Motion Direction 86", 20, { 86 }, none, motion, 2 },
        { "Scale Type 0", 24, { 0 }, none, scaleType, 1 },
        { "Scale Type 64", 24, { 64 }, none, scaleType, 29 },
        { "Scale Type 127", 24, { 127 }, none, scaleType, 57 },
        { "Scale Type fits the notes", 24, { 127 }, chromaticSteps, fitted, 1 },
        { "Range Start 127", 37, { 127 }, none, rangeStart, 15 },
        { "Range Start 64", 37, { 64 }, none, rangeStart, 8 },
        { "Range Start 0", 37, { 0 }, startAt4, rangeStart, 0 },
        { "Range End 127", 38, { 127 }, startAt4, rangeEnd, 15 },
        { "Range End 64", 38, { 64 }, none, rangeEnd, 8 },
        { "Quantization 10", 39, { 10 }, none, quantization, 0 },
        { "Quantization 11", 39, { 11 }, none, quantization, 1 },
        { "Quantization 117", 39, { 117 }, none, quantization, 10 },
        { "Quantization 118", 39, { 118 }, none, quantization, 11 },
        { "Shuffle 127", 40, { 127 }, none, shuffleThousandths, 100000 },
        { "Shuffle 1, not rounded", 40, { 1 }, none, shuffleThousandths, 787 },
        { "Steps 0", 41, { 0 }, none, steps, 1 },
        { "Steps 2", 41, { 2 }, none, steps, 1 },
        { "Steps 3", 41, { 3 }, none, steps, 2 },
        { "Steps 64", 41, { 64 }, none, steps, 32 },
        { "Steps 127", 41, { 127 }, none, steps, 64 },
        { "Loop 0", 42, { 0 }, startAt4, rangeEnd, 4 },
        { "Loop 64", 42, { 64 }, startAt4, rangeEnd, 9 },
        { "Loop 127", 42, { 127 }, startAt4, rangeEnd, 15 },
        { "Pitch 61", 49, { 61 }, none, pitchForAll, 61 },
        { "Duration 0", 50, { 0 }, none, durationForAll, 0 },
        { "Duration 1, cut not rounded", 50, { 1 }, none, durationForAll, 0 },
        { "Duration 64", 50, { 64 }, none, durationForAll, 50 },
        { "Duration 127", 50, { 127 }, none, durationForAll, 99 },
        { "Velocity 127", 51, { 127 }, none, volumeForAll, 99 },
        { "Octave Transpose 25", 56, { 25 }, none, octave, 0 },
        { "Octave Transpose 26", 56, { 26 }, none, octave, 1 },
        { "Octave Transpose 51", 56, { 51 }, none, octave, 1 },
        { "Octave Transpose 52", 56, { 52 }, none, octave, 2 },
        { "Octave Transpose 76", 56, { 76 }, none, octave, 2 },
        { "Octave Transpose 77", 56, { 77 }, none, octave, 3 },
        { "Octave Transpose 102", 56, { 102 }, none, octave, 3 },
        { "Octave Transpose 103", 56, { 103 }, none, octave, 4 },
        { "Octave Transpose 127", 56, { 127 }, none, octave, 4 },
        { "Octave Transpose moves the notes", 56, { 127 }, noteAtZero, pitch0, 84 },
        { "Dice Active Notes 4", 74, { 4 }, none, activeNotes, 1 },
        { "Dice Active Notes 64", 74, { 64 }, none, activeNotes, 8 },
        { "Dice Active Notes 127", 74, { 127 }, none, activeNotes, 16 },
        { "Infinity Factor 0", 76, { 0 }, none, infinityTimes, 0 },
        { "Infinity Factor 1", 76, { 1 }, none, infinityTimes, 0 },
        { "Infinity Factor 2", 76, { 2 }, none, infinityTimes, 1 },
        { "Infinity Factor 64", 76, { 64 }, none, infinityTimes, 16 },
        { "Infinity Factor 127", 76, { 127 }, none, infinityTimes, 32 },
        { "Density Steps 64", 77, { 64 }, none, densitySteps, 8 },
        { "Density Steps 127", 77, { 127 }, none, densitySteps, 15 },
        { "Root Notes Count 0", 80, { 0 }, tenActive, rootNotes, 0 },
        { "Root Notes Count 64", 80, { 64 }, tenActive, rootNotes, 5 },
        { "Root Notes Count 108", 80, { 108 }, tenActive, rootNotes, 9 },
        { "Root Notes Count 127", 80, { 127 }, tenActive, rootNotes, 10 },

        // Dice Range Start and End move one end by the page; the other end stays and is never passed.
        { "Dice Range Start, pitch 100", 81, { 100 }, inMode (Mode::pitch), diceRangeOfMode, 72072 },
        { "Dice Range Start, pitch 30", 81, { 30 }, inMode (Mode::pitch), diceRangeOfMode, 30072 },
        { "Dice Range End, pitch 10", 82, { 10 }, inMode (Mode::pitch), diceRangeOfMode, 60060 },
        { "Dice Range End, pitch 100", 82, { 100 }, inMode (Mode::pitch), diceRangeOfMode, 60100 },
        { "Dice Range Start, duration 127", 81, { 127 }, inMode (Mode::duration), diceRangeOfMode, 100100 },
        { "Dice Range Start, duration 13", 81, { 13 }, inMode (Mode::duration), diceRangeOfMode, 10100 },
        { "Dice Range End, duration 0", 82, { 0 }, inMode (Mode::duration), diceRangeOfMode, 50050 },
        { "Dice Range End, duration 90", 82, { 90 }, inMode (Mode::duration), diceRangeOfMode, 50071 },
        { "Dice Range Start, velocity 64", 81, { 64 }, inMode (Mode::velocity), diceRangeOfMode, 50100 },
        { "Dice Range End, velocity 0", 82, { 0 }, inMode (Mode::velocity), diceRangeOfMode, 60060 },
        { "Dice Range Start, density 127", 81, { 127 }, inMode (Mode::density), diceRangeOfMode, 8008 },
        { "Dice Range Start, density 64", 81, { 64 }, inMode (Mode::density), diceRangeOfMode, 5008 },
        { "Dice Range End, density 0", 82, { 0 }, inMode (Mode::density), diceRangeOfMode, 1001 },
        { "Dice Range End, density 36", 82, { 36 }, inMode (Mode::density), diceRangeOfMode, 1003 },
    };

    // Every reset is compared with this. ASSERT stops the run, because the following cases would
    // otherwise start from a different state.
    const auto start = state();

    for (const auto& c : cases)
    {
        reset();
        ASSERT_EQ (state(), start) << "the reset before " << c.name;

        // Setup runs after the reset and before the first value.
        if (c.setup)
            c.setup (manager);

        // Repeated values check that a trigger acts every time: Transpose Up sent twice gives 62.
        for (auto v : c.values)
            send (c.command, v);

        EXPECT_EQ (c.read (manager), c.expected) << c.name;
    }
}

TEST_F (Dispatch, TargetsAreTheSelectedRiffOrAllFourInAllMode)
{
    // With only riff 2 selected, Steps at 0 leaves it a single step and the others keep 16.
    manager.setSelectedRiff (2);
    send (41, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (riff (i).getStepsCount(), i == 2 ? 1 : 16) << i;

    // In all mode a single command reaches all four riffs: 64 steps and key F on each.
    manager.setAllMode (true);
    send (41, 127);
    // Key commands are numbered 25 plus the key, so 27 is D (2) and 30 is F (5).
    send (25 + 5, 127); // Key F
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (riff (i).getStepsCount(), 64) << i;
        EXPECT_EQ (riff (i).getScale().getKey(), 5) << i;
    }

    // "Riff N Active" and the selection commands ignore the targets.
    send (5, 0);
    // Even in all mode, command 5 turns off only riff 0, and command 4 selects riff index 3.
    send (4, 127);
    EXPECT_FALSE (riff (0).isActive());
    EXPECT_TRUE (riff (1).isActive());
    EXPECT_EQ (manager.selectedRiff.load(), 3);

    // Global Dice redraws each target only; no command opens an undo action.
    manager.setAllMode (false);
    // All mode is off now, so riff 3, the selection, is the only target.
    std::vector<juce::String> before;
    for (int i = 0; i < 4; ++i)
        before.push_back (riffXml (riff (i)));

    // 126 is below the trigger value, so nothing is redrawn.
    send (0, 126);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (riffXml (riff (i)), before[(size_t) i]) << i;

    // At 127 only the selected riff differs from its snapshot.
    send (0, 127);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (riffXml (riff (i)) != before[(size_t) i], i == 3) << i;

    // No undo action is open, and no history entry is in use.
    EXPECT_FALSE (manager.undoManager.actionStarted);
    for (auto& entry : manager.undoManager.history)
        EXPECT_FALSE (entry.used);
}

TEST_F (Dispatch, LoopKeepsEveryTargetsEndInsideItsOwnRiff)
{
    // The span comes from the selected riff's start (10); each riff adds its own start.
    riff (0).setRange ({ 10, 12 });
    riff (1).setStepsCount (8);
    riff (1).setRange ({ 6, 7 });
    riff (2).setStepsCount (4);
    riff (2).setRange ({ 0, 3 });
    riff (3).setStepsCount (64);
    riff (3).setRange ({ 20, 30 });
    manager.setAllMode (true);

    // For each value, the expected end of each riff by index.
    const struct
    {
        u8 value;
        int ends[4];
    } cases[] {
        { 127, { 15, 6, 0, 63 } },
        { 64, { 12, 6, 0, 46 } },
        { 0, { 10, 6, 0, 20 } },
    };

    for (const auto& c : cases)
    {
        // There is no reset between rows, so each value is applied to the ranges the previous row
        // left. As the table shows, 0 puts each end on its own start (10 and 20), and 127 puts
        // riff 0 and riff 3 on their last steps (15 and 63).
        send (42, c.value);

        for (int i = 0; i < 4; ++i)
        {
            auto& r = riff (i);
            EXPECT_EQ (r.getRange().end, c.ends[i]) << "value " << (int) c.value << ", riff " << i;
            EXPECT_LE (r.getRange().start, r.getRange().end) << i;
            // The end must stay at or after the start and inside the riff's own step count,
            // whatever its length: 4, 8, 16 or 64.
            EXPECT_LT (r.getRange().end, r.getStepsCount()) << i;
        }
    }
}

TEST_F (Dispatch, IdsWithoutACommandDoNothing)
{
    // All mode on, so a stray command would reach every riff and show in the comparison.
    manager.setAllMode (true);
    // Pending notifications are delivered before the recorders attach, so they only see what the
    // sends cause.
    zt::drainMessages();
    const auto before = state();

    zt::ManagerRecorder managerRec (manager);
    std::vector<std::unique_ptr<zt::RiffRecorder>> riffRecs;
    for (int i = 0; i < 4; ++i)
        riffRecs.push_back (std::make_unique<zt::RiffRecorder> (riff (i)));

    for (int id = 0; id < 256; ++id)
    {
        // These gaps, together with 116 and above, are the ids tested here; the loop over 0 to 255
        // covers every u8.
        const bool unused = (id >= 10 && id <= 19) || (id >= 57 && id <= 69) || (id >= 83 && id <= 99) || id >= 116;

        if (! unused)
            continue;

        // 255 lies outside MIDI's 7-bit range, so out-of-range values are checked to do nothing as
        // well.
        for (u8 v : { 0, 63, 64, 126, 127, 255 })
            send ((u8) id, v);
    }

    EXPECT_EQ (state(), before);
    // Neither the manager nor any riff may announce a change.
    EXPECT_TRUE (managerRec.take().empty());
    for (auto& r : riffRecs)
        EXPECT_TRUE (r->take().empty());
}

TEST_F (Dispatch, TriggersIgnoreEveryValueBelow127)
{
    // A riff that every trigger of the table would change at 127 (but for the selection, key and
    // mode it already has): notes off the scale, a raised density, a lock, another key and page.
    auto& r = riff (0);
    // Steps 0 to 7 play pitches 61 to 68, some of them off the scale, and only step 2 has its
    // pitch locked.
    for (int i = 0; i < 8; ++i)
    {
        auto step = note (61 + i);
        step.lockPitch = (u8) (i == 2);
        r.setStep ((u8) i, step);
    }

    r.getScale().setType (3);
    r.setKey (2);
    r.setMode (Mode::velocity);
    r.setDensityForOneStep (3, 4);
    // The setup's notifications are delivered before the snapshot and the recorders.
    zt::drainMessages();
    const auto before = state();

    zt::ManagerRecorder managerRec (manager);
    std::vector<std::unique_ptr<zt::RiffRecorder>> riffRecs;
    for (int i = 0; i < 4; ++i)
        riffRecs.push_back (std::make_unique<zt::RiffRecorder> (riff (i)));

    // Counted from Global::midiCommands, so adding or removing a trigger makes the count check
    // fail.
    int triggers = 0;

    for (const auto& command : Global::midiCommands)
    {
        if (command.kind != CommandKind::trigger)
            continue;

        ++triggers;

        // 64 turns toggles on, but triggers must ignore it like every other value below 127.
        for (u8 v : { 0, 1, 63, 64, 126 })
            send ((u8) command.id, v);
    }

    EXPECT_EQ (triggers, 48);
    EXPECT_EQ (state(), before);
    EXPECT_TRUE (managerRec.take().empty());
    for (auto& rec : riffRecs)
        EXPECT_TRUE (rec->take().empty());
}
