/*
 * Tests a Riff's editing operations through a fixture that builds one riff on a shared Playhead
 * and attaches a zt::RiffRecorder, whose take() returns the notifications gathered since the
 * previous call. Each test writes steps or play state directly through zt::step and zt::play,
 * calls one Riff method, then checks the steps, the play state and the exact notification list.
 * Direct writes through zt::step add nothing to that list, so a test can prepare steps freely and
 * call take() only to discard setter events. Cases that need a clean riff build a local one,
 * sometimes with its own recorder.
 */
#include "Recorders.h"
#include <gtest/gtest.h>

using namespace zarvel;

namespace
{
struct RiffEdits : ::testing::Test
{
    Playhead playhead;
    // Members are built in declaration order, so playhead exists before riff takes it, and riff
    // exists before rec attaches to it.
    Riff riff { playhead, 2 };
    zt::RiffRecorder rec { riff };

    // Returns an initialized note with only pitch and volume set. The default volume of 80 matches
    // the volume that setPitchForAllSteps gives to empty steps.
    Step note (int pitch, u8 volume = 80)
    {
        Step s;
        s.initialized = 1;
        s.pitch = pitch;
        s.volume = volume;
        return s;
    }

    // Writes each (index, pitch) pair directly, so placing notes adds no notification.
    void place (std::initializer_list<std::pair<int, int>> notes)
    {
        for (auto [index, pitch] : notes)
            zt::step (riff, index) = note (pitch);
    }
};

using E = zt::Events;
}

// A fresh riff has 16 steps covering 0..15 and a split of 0.5, which means no shuffle.
// Construction leaves nothing for the recorder to take.
TEST_F (RiffEdits, Defaults)
{
    EXPECT_EQ (riff.getStepsCount(), 16);
    EXPECT_EQ (riff.getRange(), (SequencerRange { 0, 15 }));
    EXPECT_EQ (riff.getQuantization(), noteLength1_16);
    EXPECT_EQ (riff.getScale().getKey(), 0);
    EXPECT_EQ (riff.getScale().getTypeId(), 4);
    EXPECT_EQ (riff.getOctaveState(), 2);
    EXPECT_TRUE (riff.isActive());
    EXPECT_DOUBLE_EQ (zt::play (riff).split, 0.5);
    for (auto& s : riff.getSteps())
        EXPECT_EQ (s, Step());
    EXPECT_EQ (riff.getDice().getPitch(), juce::Range<int> (60, 72));
    EXPECT_EQ (riff.getDice().getActiveNotes(), 16);
    EXPECT_TRUE (rec.take().empty());
}

TEST_F (RiffEdits, ReverseSwapsWholeStepsInsideTheRange)
{
    riff.setRange ({ 3, 3 });
    // Discards the range event so that only the reverse's own notification is checked.
    rec.take();
    zt::step (riff, 3) = note (70);
    riff.reverse();
    EXPECT_EQ (riff.getStep (3).pitch, 70);
    EXPECT_EQ (rec.take(), E { "pattern" });

    // All 64 stored steps are filled even though the count is 16. The alternating lockVolume shows
    // that whole steps are moved, not only pitches.
    for (int i = 0; i < 64; ++i)
    {
        zt::step (riff, i) = note (i);
        zt::step (riff, i).lockVolume = (u8) (i % 2);
    }

    riff.setRange ({ 0, 63 });
    // Over 0..63, step i receives the old step 63 - i. For example, step 0 gets pitch 63 and
    // lockVolume 1.
    riff.reverse();
    for (int i = 0; i < 64; ++i)
    {
        EXPECT_EQ (riff.getStep (i).pitch, 63 - i);
        EXPECT_EQ (riff.getStep (i).lockVolume, (63 - i) % 2);
    }
}

TEST_F (RiffEdits, ShiftRotatesTheRangeByOne)
{
    struct Case
    {
        int direction;
        std::vector<int> expected;
    };
    // The range 4..7 holds 1,2,3,4. Direction -1 moves each step down one place and wraps the
    // first to the end, giving 2,3,4,1. Direction +1 gives 4,1,2,3. Direction 0 behaves like -1.
    // Pitches 99 and 98 sit just outside the range as sentinels.
    for (auto& c : { Case { -1, { 2, 3, 4, 1 } }, Case { 1, { 4, 1, 2, 3 } }, Case { 0, { 2, 3, 4, 1 } } })
    {
        // The fixture riff persists across cases, so each case starts from erased steps.
        riff.erase();
        riff.setRange ({ 4, 7 });
        place ({ { 3, 99 }, { 4, 1 }, { 5, 2 }, { 6, 3 }, { 7, 4 }, { 8, 98 } });
        rec.take();

        riff.shift ((i8) c.direction);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (riff.getStep (4 + i).pitch, c.expected[(size_t) i]) << c.direction;
        EXPECT_EQ (riff.getStep (3).pitch, 99);
        EXPECT_EQ (riff.getStep (8).pitch, 98);
        EXPECT_EQ (rec.take(), E { "pattern" });
    }
}

TEST_F (RiffEdits, TransposeMovesNotesAndDropsThoseLeavingTheKeyboard)
{
    struct Case
    {
        int pitch;
        int semitones;
        bool keeps;
        int result;
    };
    // Each case is pitch, shift, whether the note survives, and the stored result. 125+5=130,
    // 127+1=128 and 0-1=-1 leave 0..127 and drop the note, while pitch still records the shifted
    // value. 122+5=127 stays on the keyboard.
    const Case cases[] { { 125, 5, false, 130 }, { 127, 1, false, 128 }, { 0, -1, false, -1 }, { 122, 5, true, 127 }, { 60, -12, true, 48 } };

    for (auto& c : cases)
    {
        zt::step (riff, 0) = note (c.pitch);
        zt::step (riff, 1) = note (c.pitch);
        zt::step (riff, 1).active = 0; // silent notes move too
        // An empty step must still read pitch 60 afterwards, so transpose leaves it untouched.
        zt::step (riff, 2) = Step(); // empty steps do not
        // Index 20 lies outside the default range 0..15.
        zt::step (riff, 20) = note (c.pitch); // outside the range
        riff.transpose ((i8) c.semitones);

        for (int i : { 0, 1 })
        {
            EXPECT_EQ (riff.getStep (i).initialized, c.keeps ? 1 : 0) << c.pitch;
            EXPECT_EQ (riff.getStep (i).pitch, c.result) << c.pitch;
        }
        EXPECT_EQ (riff.getStep (2).pitch, 60);
        EXPECT_EQ (riff.getStep (20).pitch, c.pitch);
    }

    rec.take();
    // A shift of 0 emits no notification.
    riff.transpose (0);
    EXPECT_TRUE (rec.take().empty());

    // A lost note does not come back.
    zt::step (riff, 0) = note (127);
    // After +1 the step is uninitialized, so -1 skips it and it stays lost.
    riff.transpose (1);
    riff.transpose (-1);
    EXPECT_EQ (riff.getStep (0).initialized, 0);
}

TEST_F (RiffEdits, FitToScaleInsideTheRange)
{
    riff.getScale().setType (3);
    // Index 16 is outside the range 0..15 and must keep 61. Inside the range, 61 goes to 62 and 66
    // goes to 67, while 60 is left unchanged.
    place ({ { 0, 61 }, { 1, 66 }, { 2, 60 }, { 16, 61 } });
    rec.take();
    riff.fitToScale();
    EXPECT_EQ (riff.getStep (0).pitch, 62);
    EXPECT_EQ (riff.getStep (1).pitch, 67);
    EXPECT_EQ (riff.getStep (2).pitch, 60);
    EXPECT_EQ (riff.getStep (16).pitch, 61);
    EXPECT_EQ (rec.take(), E { "pattern" });
}

TEST_F (RiffEdits, KeyChangeMovesAndRefitsNotes)
{
    struct Case
    {
        int from, to;
        int pitch;
        int expected;
    };
    // Each case shifts the note by to - from semitones before fitting. For example, 60 goes from
    // key 0 to key 11 and becomes 71.
    const Case cases[] {
        { 0, 2, 60, 62 }, { 0, 2, 64, 66 }, { 0, 2, 61, 64 }, // up: 63 is searched upwards to 64
        { 2, 0, 64, 62 },
        { 2, 0, 63, 60 }, // down: 61 is searched downwards to 60
        { 0, 11, 60, 71 },
        { 0, 11, 120, 126 }, // 131 clamps to 127, then fits
    };

    for (auto& c : cases)
    {
        // A local riff per case starts every key change from the same scale and key.
        Riff r (playhead, 0);
        r.getScale().setType (3);
        r.setKey ((u8) c.from);
        zt::step (r, 5) = note (c.pitch);
        r.setKey ((u8) c.to);
        EXPECT_EQ (r.getStep (5).pitch, c.expected) << c.from << "->" << c.to << " " << c.pitch;
    }

    rec.take();
    // Neither the current key 0 nor 12 emits anything. The change to 3 reports the key first, then
    // the moved pattern.
    riff.setKey (0);
    riff.setKey (12);
    EXPECT_TRUE (rec.take().empty());
    riff.setKey (3);
    EXPECT_EQ (rec.take(), (E { "key:3", "pattern" }));
}

TEST_F (RiffEdits, StepsCountKeepsRangeAndDiceInside)
{
    struct Case
    {
        SequencerRange before;
        int count;
        SequencerRange after;
        E events;
    };
    // Shrinking to 8 pulls the range end to 7, and a start of 10 collapses to 7..7. The dice's
    // active notes follow the count down, but not up to 32. A count of 0 becomes 1 and also resets
    // the dice root notes to 1. A count of 200 caps at 64.
    const Case cases[] {
        { { 4, 15 }, 8, { 4, 7 }, { "stepsCount:8", "range:4-7", "dice.activeNotes:8" } },
        { { 10, 15 }, 8, { 7, 7 }, { "stepsCount:8", "range:7-7", "dice.activeNotes:8" } },
        { { 0, 15 }, 32, { 0, 15 }, { "stepsCount:32" } },
        { { 0, 15 }, 0, { 0, 0 }, { "stepsCount:1", "range:0-0", "dice.activeNotes:1", "dice.rootNotes:1" } },
        { { 0, 15 }, 200, { 0, 15 }, { "stepsCount:64" } },
    };

    for (auto& c : cases)
    {
        Riff r (playhead, 0);
        zt::RiffRecorder rr (r);
        r.setRange (c.before);
        zt::step (r, 40) = note (50);
        rr.take();
        r.setStepsCount ((u8) c.count);
        EXPECT_EQ (r.getRange(), c.after);
        EXPECT_EQ (rr.take(), c.events) << c.count;
        // Step 40 survives every count change, because the count limits playback, not storage.
        EXPECT_EQ (r.getStep (40).pitch, 50);
    }

    // Setting the current count of 16 emits nothing.
    riff.setStepsCount (16);
    EXPECT_TRUE (rec.take().empty());
}

TEST_F (RiffEdits, SetStep)
{
    // Index 20 is past the count of 16, so the step is not stored.
    riff.setStep (20, note (50)); // beyond the steps count
    EXPECT_EQ (riff.getStep (20), Step());
    riff.setStep (3, Step()); // equal to the stored one
    EXPECT_TRUE (rec.take().empty());

    // Out-of-range fields are clamped: pitch 200 to 127, density 0 to 1 and volume 250 to 100.
    // Only the step index is reported.
    auto odd = note (200);
    odd.density = 0;
    odd.volume = 250;
    riff.setStep (3, odd);
    EXPECT_EQ (riff.getStep (3).pitch, 127);
    EXPECT_EQ (riff.getStep (3).density, 1);
    EXPECT_EQ (riff.getStep (3).volume, 100);
    EXPECT_EQ (rec.take(), E { "step:3" });
}

TEST_F (RiffEdits, ForAllStepsSetters)
{
    zt::step (riff, 7).lockVolume = 1;
    // A duration for all steps does not turn empty steps into notes. The pattern event comes
    // before the value event.
    riff.setDurationForAllSteps (50);
    for (auto& s : riff.getSteps())
        EXPECT_EQ (s.initialized, 0);
    EXPECT_EQ (rec.take(), (E { "pattern", "durationForAll:50" }));

    zt::step (riff, 9) = note (30, 12);
    zt::step (riff, 9).duration = 33;
    // Pitch for all makes all 64 steps active notes at pitch 48 with density 1. It clears every
    // lock, including step 7's lockVolume. Step 9 keeps its own duration of 33 and volume of 12.
    riff.setPitchForAllSteps (48);
    for (int i = 0; i < 64; ++i)
    {
        const auto& s = riff.getStep (i);
        EXPECT_EQ (s.initialized, 1);
        EXPECT_EQ (s.active, 1);
        EXPECT_EQ (s.pitch, 48);
        EXPECT_EQ (s.duration, i == 9 ? 33 : 100); // empty steps become default notes
        EXPECT_EQ (s.volume, i == 9 ? 12 : 80);
        EXPECT_EQ (s.density, 1);
        EXPECT_EQ (s.lockVolume, 0);
    }
    EXPECT_EQ (rec.take(), (E { "pattern", "pitchForAll:48" }));

    // With false as the second argument, the value event is omitted but the pattern event is still
    // sent. Pitch 200 clamps to 127.
    riff.setVolumeForAllSteps (30, false);
    riff.setPitchForAllSteps (200, false);
    EXPECT_EQ (riff.getStep (63).volume, 30);
    EXPECT_EQ (riff.getStep (63).pitch, 127);
    EXPECT_EQ (riff.getVolumeForAllSteps(), 30);
    EXPECT_EQ (rec.take(), (E { "pattern", "pattern" }));
}

TEST_F (RiffEdits, OneStepSetters)
{
    // Indices 64 and 200 are out of range and are ignored silently. Volume 120 clamps to 100 and
    // density 9 clamps to 8.
    riff.setDurationForOneStep (5, 20);
    riff.setVolumeForOneStep (6, 120);
    riff.setDensityForOneStep (7, 9);
    riff.setDensityForOneStep (64, 3);
    riff.setVolumeForOneStep (200, 3);
    EXPECT_EQ (riff.getStep (5).duration, 20);
    EXPECT_EQ (riff.getStep (6).volume, 100);
    EXPECT_EQ (riff.getStep (7).density, 8);
    EXPECT_EQ (rec.take(), (E { "step:5", "step:6", "step:7" }));
}

TEST_F (RiffEdits, EraseAndResets)
{
    place ({ { 0, 60 }, { 40, 70 } });
    zt::step (riff, 1).lockPitch = zt::step (riff, 1).lockDensity = 1;
    zt::step (riff, 2).density = 5;
    // This nonzero note length lets the test show that erase zeroes it.
    zt::play (riff).noteLength = 900;

    // resetLocks reports a pattern event. The first density reset reports the dice count change,
    // then the pattern.
    riff.resetLocks();
    EXPECT_EQ (riff.getStep (1).lockPitch + riff.getStep (1).lockDensity, 0);
    riff.resetAllDensitySteps();
    EXPECT_EQ (riff.getStep (2).density, 1);
    EXPECT_EQ (riff.getDice().getDensitySteps(), 0);
    riff.resetAllDensitySteps(); // count already 0: only the pattern
    EXPECT_EQ (rec.take(), (E { "pattern", "dice.densitySteps:0", "pattern", "pattern" }));

    // Erase clears all 64 steps, including step 40, which lies beyond the count.
    riff.erase();
    for (auto& s : riff.getSteps())
        EXPECT_EQ (s, Step());
    EXPECT_EQ (zt::play (riff).noteLength, 0);
    EXPECT_EQ (rec.take(), E { "pattern" });
}

TEST_F (RiffEdits, ShuffleSetsTheSplit)
{
    struct Case
    {
        double shuffle;
        double stored;
        double split;
    };
    // The split equals 0.5 + shuffle / 400, so 100 gives 0.75, 40 gives 0.6 and 20 gives 0.55.
    // Shuffle is clamped to 0..100 before the split is computed.
    for (auto c : { Case { 100, 100, 0.75 }, Case { 0, 0, 0.5 }, Case { 40, 40, 0.6 }, Case { 150, 100, 0.75 }, Case { -3, 0, 0.5 } })
    {
        riff.setShuffle (c.shuffle);
        EXPECT_DOUBLE_EQ (riff.getShuffle(), c.stored);
        EXPECT_DOUBLE_EQ (zt::play (riff).split, c.split);
    }

    rec.take();
    // NaN is rejected without notice, and the next call still applies 20 silently.
    riff.setShuffle (std::nan (""));
    riff.setShuffle (20, false);
    EXPECT_DOUBLE_EQ (zt::play (riff).split, 0.55);
    EXPECT_TRUE (rec.take().empty());
}

TEST_F (RiffEdits, OctaveStateMovesNotesAndDicePitchRange)
{
    struct Case
    {
        int from, to;
        juce::Range<int> dice, expected;
    };
    // Moving from octave 2 to 4 adds 24 semitones. A dice range of 60..72 becomes 84..96. A range
    // of 100..120 would pass 127, so it slides to 107..127 and keeps its width of 20. Moving from
    // 2 to 0 gives 0..20.
    for (auto& c : { Case { 2, 4, { 60, 72 }, { 84, 96 } }, Case { 2, 4, { 100, 120 }, { 107, 127 } },
                     Case { 2, 0, { 10, 30 }, { 0, 20 } } })
    {
        Riff r (playhead, 0);
        r.setOctaveState ((u8) c.from, false);
        r.getDice().setPitch (c.dice);
        zt::step (r, 0) = note (60);
        // 104 + 24 = 128 is off the keyboard, so this note is dropped.
        zt::step (r, 1) = note (104);
        r.setOctaveState ((u8) c.to, true);
        EXPECT_EQ (r.getDice().getPitch(), c.expected);
        EXPECT_EQ (r.getOctaveState(), c.to);
        if (c.to == 4)
        {
            EXPECT_EQ (r.getStep (0).pitch, 84);
            EXPECT_EQ (r.getStep (1).initialized, 0);
        }
    }

    zt::step (riff, 0) = note (60);
    // Moving from octave 2 to 3 moves step 0 from 60 to 72 and the dice range to 72..84. The
    // events come in the order pattern, dice, octave.
    riff.setOctaveState (3, true);
    EXPECT_EQ (rec.take(), (E { "pattern", "dice.pitch:72-84", "octave:3" }));

    // With false, notes stay at 72. A value of 9 clamps to 4, and both events read 4, the value
    // current at delivery.
    riff.setOctaveState (1, false);
    riff.setOctaveState (9, false); // clamped to 4
    EXPECT_EQ (riff.getStep (0).pitch, 72);
    EXPECT_EQ (riff.getOctaveState(), 4);
    EXPECT_EQ (rec.take(), (E { "octave:4", "octave:4" }));
}

TEST_F (RiffEdits, MotionResetsTheStepping)
{
    // Backwards starts stepping downwards with pingPongPhase 1.
    riff.setMotion (Motion::backwards);
    EXPECT_EQ (zt::play (riff).direction, -1);
    EXPECT_EQ (zt::play (riff).pingPongPhase, 1);

    playhead.isPlaying = true;
    riff.setMotion (Motion::pingPong); // keeps its way while playing
    EXPECT_EQ (zt::play (riff).direction, -1);
    // Forward resets the direction to 1 and the phase to 0, even while playing.
    riff.setMotion (Motion::forward);
    EXPECT_EQ (zt::play (riff).direction, 1);
    EXPECT_EQ (zt::play (riff).pingPongPhase, 0);

    zt::play (riff).direction = -1;
    zt::play (riff).pingPongPhase = 1;
    playhead.isPlaying = false;
    // When stopped, ping-pong restarts upwards from phase 0.
    riff.setMotion (Motion::pingPong);
    EXPECT_EQ (zt::play (riff).direction, 1);
    EXPECT_EQ (zt::play (riff).pingPongPhase, 0);

    // An unknown motion leaves pingPong in place and adds no fifth event.
    riff.setMotion ((Motion) 7);
    EXPECT_EQ (riff.getMotion(), Motion::pingPong);
    EXPECT_EQ (rec.take(), (E { "motion:2", "motion:2", "motion:2", "motion:2" })); // value read at delivery
}

TEST_F (RiffEdits, RangeSettersAndPingPongFixUp)
{
    struct Case
    {
        int current;
        int op;
        int a, b;
        int direction, phase;
        SequencerRange after;
    };
    // op 0 setRangeStart(a), 1 setRangeEnd(a), 2 setRange(a, b); the clock holds at an end (direction 0).
    const Case cases[] {
        { 5, 0, 3, 0, -1, 1, { 3, 9 } }, // start moved below the held start: go on downwards
        { 5, 0, 6, 0, 0, 7, { 6, 9 } }, // start moved up: no fix-up
        { 9, 1, 12, 0, 1, 0, { 5, 12 } }, // end moved above the held end: go on upwards
        { 9, 0, 3, 0, 0, 7, { 3, 9 } }, // held at the end, start moved: no fix-up
        { 5, 2, 2, 12, -1, 1, { 2, 12 } },
        { 9, 2, 6, 12, 1, 0, { 6, 12 } },
        { 5, 0, 10, 0, 0, 7, { 5, 9 } }, // start above end: ignored
        { 5, 1, 4, 0, 0, 7, { 5, 9 } }, // end below start: ignored
        { 5, 2, 8, 6, 0, 7, { 5, 9 } }, // start above end: ignored
        { 9, 1, 90, 0, 1, 0, { 5, 63 } }, // end clamped to 63
    };

    for (auto& c : cases)
    {
        // Each case uses a fresh riff of 64 steps, so an end of 90 clamps to 63.
        Riff r (playhead, 0);
        r.setStepsCount (64);
        r.setMotion (Motion::pingPong);
        r.setRange ({ 5, 9 });
        zt::play (r).currentStep = (i8) c.current;
        zt::play (r).direction = 0;
        // A phase of 7 serves as a marker. If the case leaves phase 7 and direction 0 unchanged,
        // the range change did not touch the stepping.
        zt::play (r).pingPongPhase = 7;

        if (c.op == 0)
            r.setRangeStart ((u8) c.a);
        if (c.op == 1)
            r.setRangeEnd ((u8) c.a);
        if (c.op == 2)
            r.setRange ({ (u8) c.a, (u8) c.b });

        EXPECT_EQ (r.getRange(), c.after) << c.op << " " << c.a;
        EXPECT_EQ (zt::play (r).direction, c.direction) << c.op << " " << c.a;
        EXPECT_EQ (zt::play (r).pingPongPhase, c.phase) << c.op << " " << c.a;
    }

    // Setting values equal to the current ones emits nothing.
    riff.setRangeStart (0);
    riff.setRange ({ 0, 15 });
    EXPECT_TRUE (rec.take().empty());
    riff.setRangeEnd (10);
    EXPECT_EQ (rec.take(), E { "range:0-10" });
}

TEST_F (RiffEdits, FlagSettersAndTheirNotifyFlags)
{
    zt::play (riff).loopCounter = 5;
    // Turning infinity on resets the loop counter. The false argument suppresses its event.
    riff.setInfinity (true, false);
    EXPECT_EQ (zt::play (riff).loopCounter, 0);
    EXPECT_TRUE (rec.take().empty());

    riff.setInfinity (false);
    riff.setInfinityTimes (4);
    // With false, this quantization change is not reported. The next clamped change reports the
    // value 11.
    riff.setQuantization (noteLength1_8, false);
    riff.setQuantization ((NoteLength) 40); // clamped to "1/64"
    zt::play (riff).noteLength = 500;
    // Sustain sets the note length to -1.
    riff.setSustain (true);
    EXPECT_EQ (zt::play (riff).noteLength, -1);
    riff.setTie (true);
    riff.setActive (false);
    riff.setMode (Mode::density);
    // An unknown mode adds no event, so only the density mode change appears.
    riff.setMode ((Mode) 9);
    EXPECT_EQ (riff.getQuantization(), noteLength1_64);
    EXPECT_EQ (rec.take(), (E { "infinity:0", "infinityTimes:4", "quantization:11", "sustain:1", "tie:1", "active:0", "mode2:3" }));

    // Repeating the current values emits nothing.
    riff.setTie (true);
    riff.setActive (false);
    riff.setSustain (true);
    EXPECT_TRUE (rec.take().empty());
}

TEST_F (RiffEdits, CopyFromOther)
{
    Riff other (playhead, 1);
    other.getScale().setType (3);
    other.setKey (2);
    zt::step (other, 0) = note (61); // off the D major scale: copied unmoved
    zt::step (other, 0).lockDuration = 1;
    zt::step (other, 50) = note (40);
    // Pitch for all makes every step of other a note at pitch 0. Step 0 is then set back to 61,
    // and the stored pitch-for-all field is forced to 33, so the copy must carry the field itself
    // rather than derive it from the steps.
    other.setPitchForAllSteps (0, false);
    zt::step (other, 0).pitch = 61;
    zt::fields (other).pitchForAllSteps = 33;
    other.setStepsCount (32);
    other.setRange ({ 2, 20 });
    other.setQuantization (noteLength1_8);
    other.setShuffle (40);
    other.setMotion (Motion::backwards);
    other.setOctaveState (3, false);
    other.setSustain (true);
    other.setTie (true);
    other.setInfinity (true);
    other.setInfinityTimes (7);
    other.getDice().setLockVolume (true);
    other.getDice().setDensity ({ 2, 5 });
    other.getDice().setRootNotesOn (false);
    other.setMode (Mode::velocity);
    other.setActive (false);

    // A null source is ignored with no event.
    riff.copyFromOther (nullptr);
    EXPECT_TRUE (rec.take().empty());

    // The copy must match other step for step across all 64 steps.
    riff.copyFromOther (&other);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (riff.getStep (i), other.getStep (i)) << i;
    EXPECT_EQ (riff.getStep (0).pitch, 61);
    EXPECT_EQ (riff.getScale().getKey(), 2);
    EXPECT_EQ (riff.getScale().getTypeId(), 3);
    EXPECT_EQ (riff.getPitchForAllSteps(), 33);
    EXPECT_EQ (riff.getStepsCount(), 32);
    EXPECT_EQ (riff.getRange(), (SequencerRange { 2, 20 }));
    EXPECT_EQ (riff.getMotion(), Motion::backwards);
    EXPECT_EQ (riff.getOctaveState(), 3);
    EXPECT_TRUE (riff.isSustainOn() && riff.isTieOn() && riff.isInfinityOn());
    EXPECT_EQ (riff.getInfinityTimes(), 7);
    EXPECT_TRUE (riff.getDice().isLockVolumeOn());
    EXPECT_EQ (riff.getDice().getDensity(), juce::Range<int> (2, 5));
    EXPECT_FALSE (riff.getDice().isRootNotesOn());
    // Not copied.
    EXPECT_EQ (riff.getMode(), Mode::pitch);
    EXPECT_TRUE (riff.isActive());

    // Dice settings are reported first, then scale type and key, then the remaining settings. The
    // pattern comes next, followed by all three for-all values, including volume 80 and duration
    // 100, which were never set on other. Mode and active send nothing.
    EXPECT_EQ (rec.take(), (E { "dice.lockVolume:1", "dice.density:2-5", "dice.rootNotesOn:0", "scaleType:3", "key:2", "stepsCount:32", "range:2-20", "infinity:1", "infinityTimes:7", "quantization:5", "shuffle:40", "motion:1", "octave:3", "sustain:1", "tie:1", "pattern", "pitchForAll:33", "volumeForAll:80", "durationForAll:100" }));
}
