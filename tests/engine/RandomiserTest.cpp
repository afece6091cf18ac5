/*
 * Checks Riff::randomizeAll against the dice settings: how many notes sound and how many are
 * roots, pitch range and scale membership, the duration, volume and density ranges, per-step and
 * dice-wide lane locks, density steps, and pitch ranges with no non-root choice. The Randomiser
 * fixture owns one riff. markStepsFrom fills the steps past the count with a fixed pattern, and
 * expectStepsFromUntouched checks afterwards that the draw left them alone. countSounding and
 * countRoots tally the first n steps. Random properties are checked over many runs, and TearDown
 * drains posted messages.
 */
#include "Recorders.h"
#include "UserScales.h"
#include <gtest/gtest.h>

using namespace zarvel;

namespace
{
// The second modulo keeps negative pitches in 0..11: -1 % 12 is -1, plus 12 gives 11, and 11 % 12
// stays 11.
int pitchClass (int p) { return ((p % 12) + 12) % 12; }

Step note (int pitch, bool sounding)
{
    Step s;
    s.initialized = 1;
    s.active = sounding ? 1 : 0;
    s.pitch = pitch;
    return s;
}

struct Randomiser : ::testing::Test
{
    Playhead playhead;
    Riff riff { playhead, 1 };

    // 300 draws per case, so outcomes that vary from draw to draw, such as the drawn root count,
    // show their spread.
    static constexpr int runs = 300;

    // Delivers the notifications the test posted while the fixture's riff is still alive.
    void TearDown() override { zt::drainMessages(); }

    /** Fills the steps beyond the count with a pattern the dice must not touch. */
    void markStepsFrom (int n)
    {
        // Steps run to 64; the even/odd activity and the values 3, 4 and 5 make any write by the
        // dice visible.
        for (int i = n; i < 64; ++i)
        {
            zt::step (riff, i) = note (i, i % 2 == 0);
            zt::step (riff, i).duration = 3;
            zt::step (riff, i).volume = 4;
            zt::step (riff, i).density = 5;
        }
    }

    void expectStepsFromUntouched (int n)
    {
        for (int i = n; i < 64; ++i)
        {
            auto expected = note (i, i % 2 == 0);
            expected.duration = 3;
            expected.volume = 4;
            expected.density = 5;
            // Compares whole steps, so a change to any field past the count fails here.
            ASSERT_EQ (riff.getStep (i), expected) << "step " << i;
        }
    }

    int countSounding (int n) const
    {
        int count = 0;
        for (int i = 0; i < n; ++i)
            count += riff.getStep (i).isPlayingNote() ? 1 : 0;
        return count;
    }

    // With sounding false this counts every step not playing a note, silent or uninitialized,
    // whose pitch class equals the scale key.
    int countRoots (int n, bool sounding) const
    {
        int count = 0;
        for (int i = 0; i < n; ++i)
            if (riff.getStep (i).isPlayingNote() == sounding && pitchClass (riff.getStep (i).pitch) == riff.getScale().getKey())
                ++count;
        return count;
    }
};

using zt::UserScalesGuard;

using E = zt::Events;
}

TEST_F (Randomiser, PlacesTheAskedNotesAndRootsInRangeAndScale)
{
    struct Case
    {
        const char* name;
        int steps, activeNotes, rootNotes;
        bool rootsOn;
        int low, high;
        u16 type;
        int key;
        int sounding, roots; // roots -1: from 0 to (activeNotes / 2) - 1, drawn
    };

    // In "no root in range", 61..70 holds no pitch of class 0, so 4 roots are asked for and 0
    // appear. With roots off, no root is placed except in the last case, whose -1 means the root
    // count is drawn.
    const Case cases[] {
        { "every step sounds", 16, 16, 4, true, 60, 72, 4, 0, 16, 4 },
        { "few notes, key D", 16, 4, 1, true, 48, 71, 3, 2, 4, 1 },
        { "silent notes only", 16, 0, 0, true, 60, 72, 4, 0, 0, 0 },
        { "half of 64", 64, 32, 8, true, 36, 96, 13, 9, 32, 8 },
        { "one step", 1, 1, 1, true, 60, 72, 4, 0, 1, 1 },
        { "no root in range", 16, 8, 4, true, 61, 70, 4, 0, 8, 0 },
        { "roots off, 3 notes", 16, 3, 4, false, 60, 72, 4, 0, 3, 0 },
        { "roots off, 16 notes", 16, 16, 4, false, 60, 84, 3, 0, 16, -1 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Cleared for every case, so steps from the previous case do not carry over.
        riff.erase();
        riff.setStepsCount ((u8) c.steps);
        riff.getScale().setType (c.type);
        riff.setKey ((u8) c.key);
        riff.getDice().setPitch ({ c.low, c.high });
        riff.getDice().setDuration ({ 20, 30 });
        riff.getDice().setVolume ({ 40, 50 });
        riff.getDice().setActiveNotes ((u8) c.activeNotes);
        riff.getDice().setRootNotes ((u8) c.rootNotes);
        riff.getDice().setRootNotesOn (c.rootsOn);
        markStepsFrom (c.steps);

        int mostRoots = 0;

        for (int run = 0; run < runs; ++run)
        {
            riff.randomizeAll();

            ASSERT_EQ (countSounding (c.steps), c.sounding);
            const int roots = countRoots (c.steps, true);

            if (c.roots >= 0)
            {
                ASSERT_EQ (roots, c.roots);
            }
            else
            {
                // With roots drawn, the count stays below half the notes: for 16 notes, at most 7.
                ASSERT_LT (roots, c.activeNotes / 2);
            }

            mostRoots = std::max (mostRoots, roots);

            // Every other note, silent ones too, avoids the root.
            ASSERT_EQ (countRoots (c.steps, false), 0);

            for (int i = 0; i < c.steps; ++i)
            {
                const auto& s = riff.getStep (i);
                ASSERT_EQ (s.initialized, 1);
                ASSERT_TRUE (s.pitch >= c.low && s.pitch <= c.high) << s.pitch;
                // Scale membership is tested relative to the key: with key 2, pitch 50 gives 48,
                // class 0.
                ASSERT_TRUE (riff.getScale().contains (pitchClass (s.pitch - c.key))) << s.pitch;
                ASSERT_TRUE (s.duration >= 20 && s.duration <= 30);
                ASSERT_TRUE (s.volume >= 40 && s.volume <= 50);
            }

            expectStepsFromUntouched (c.steps);
        }

        // The drawn root count is not stuck at zero.
        if (c.roots < 0)
        {
            EXPECT_GT (mostRoots, 0);
        }
    }
}

TEST_F (Randomiser, KeptNotesCountTowardsTheTotals)
{
    riff.setStepsCount (16);
    riff.getDice().setPitch ({ 60, 72 });
    riff.getDice().setActiveNotes (6);
    riff.getDice().setRootNotes (2);

    // Kept: a sounding root, a sounding non-root, a silent note, a silent root.
    Step kept[] { note (60, true), note (64, true), note (67, false), note (72, false) };
    for (auto& s : kept)
        s.lockPitch = 1;

    // A pitch-locked step without a note, locked in every lane: nothing of it may change.
    Step empty;
    empty.pitch = 50;
    empty.lockPitch = empty.lockDuration = empty.lockVolume = empty.lockDensity = 1;

    for (int run = 0; run < runs; ++run)
    {
        // Rewritten every run, so each draw starts from the same kept steps.
        for (int i = 0; i < 4; ++i)
            zt::step (riff, i) = kept[i];
        zt::step (riff, 4) = empty;

        riff.randomizeAll();

        for (int i = 0; i < 4; ++i)
        {
            ASSERT_EQ (riff.getStep (i).pitch, kept[i].pitch);
            ASSERT_EQ (riff.getStep (i).active, kept[i].active);
            ASSERT_EQ (riff.getStep (i).initialized, 1);
        }
        // The empty step with all four lanes locked must come back identical, its pitch 50
        // included.
        ASSERT_EQ (riff.getStep (4), empty);

        // Two kept sounding notes, four placed; one kept sounding root, one placed.
        ASSERT_EQ (countSounding (16), 6);
        ASSERT_EQ (countRoots (16, true), 2);
        ASSERT_EQ (countRoots (16, false), 1); // the kept silent root
    }

    // Kept notes beyond the asked count: nothing is added, nothing is taken away.
    riff.getDice().setActiveNotes (1);
    // Asking for fewer notes and roots than the kept steps hold: both kept sounding notes stay.
    riff.getDice().setRootNotes (0);
    riff.randomizeAll();
    EXPECT_EQ (countSounding (16), 2);
    EXPECT_EQ (countRoots (16, true), 1);
}

TEST_F (Randomiser, LaneLocksKeepTheirLanes)
{
    riff.setStepsCount (8);
    for (int i = 0; i < 8; ++i)
    {
        zt::step (riff, i) = note (40 + i, i % 3 == 0);
        zt::step (riff, i).duration = 1;
        zt::step (riff, i).volume = 2;
    }
    // An uninitialized step must stay uninitialized after the draw.
    zt::step (riff, 2).initialized = 0;
    zt::step (riff, 5).lockDuration = 1;
    zt::step (riff, 6).lockVolume = 1;
    zt::step (riff, 7).lockDensity = 1;

    // The dice-wide pitch lock keeps pitch, activity and initialization on every step.
    riff.getDice().setLockPitch (true);
    riff.getDice().setDuration ({ 50, 60 });
    riff.getDice().setVolume ({ 70, 80 });
    riff.getDice().setDensity ({ 3, 4 });
    // With zero density steps, no step is raised: every unlocked density is the range start, 3.
    riff.getDice().setDensitySteps (0);

    zt::RiffRecorder rec (riff);
    // This first take discards the events of the setup, so only randomizeAll's notification is
    // counted next.
    rec.take();
    riff.randomizeAll();
    EXPECT_EQ (rec.take(), E { "pattern" });

    for (int i = 0; i < 8; ++i)
    {
        const auto& s = riff.getStep (i);
        EXPECT_EQ (s.initialized, i == 2 ? 0 : 1);
        EXPECT_EQ (s.active, i % 3 == 0 ? 1 : 0);
        EXPECT_EQ (s.pitch, 40 + i);

        EXPECT_TRUE (i == 5 ? s.duration == 1 : (s.duration >= 50 && s.duration <= 60)) << i;
        EXPECT_TRUE (i == 6 ? s.volume == 2 : (s.volume >= 70 && s.volume <= 80)) << i;

        EXPECT_EQ (s.density, i == 7 ? 1 : 3);
    }

    // Every lane locked: nothing changes, and the one notification still comes. It also runs
    // inside the riff lock, as the clock calls it.
    riff.getDice().setLockDuration (true);
    riff.getDice().setLockVolume (true);
    riff.getDice().setLockDensity (true);
    rec.take();
    Step before[64];
    std::copy (std::begin (riff.getSteps()), std::end (riff.getSteps()), before);
    {
        const juce::ScopedLock sl (riff.getLock());
        riff.randomizeAll();
    }
    // Compares all 64 steps before and after.
    EXPECT_TRUE (std::equal (std::begin (before), std::end (before), riff.getSteps().begin()));
    EXPECT_EQ (rec.take(), E { "pattern" });
}

TEST_F (Randomiser, DensitiesFollowTheDensitySteps)
{
    struct Case
    {
        const char* name;
        int densitySteps, steps, start, end, lockedSteps, raised;
    };
    // "more than steps" asks for 20 raised steps with only 8, so all 8 are raised; in "locked lose
    // flags" 4 of 16 steps are locked and keep 7, leaving 12 raised.
    const Case cases[] {
        { "none raised", 0, 16, 2, 6, 0, 0 },
        { "some raised", 3, 16, 2, 6, 0, 3 },
        { "more than steps", 20, 8, 1, 8, 0, 8 },
        { "start equals end", 4, 16, 8, 8, 0, 0 }, // flagged steps keep 8, never 9
        { "locked lose flags", 16, 16, 1, 4, 4, 12 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        riff.setStepsCount ((u8) c.steps);
        riff.getDice().setDensity ({ c.start, c.end });
        riff.getDice().setDensitySteps ((u8) c.densitySteps);
        // Records, over all runs, each step that was ever raised.
        bool everRaised[64] {};

        for (int run = 0; run < runs; ++run)
        {
            for (int i = 0; i < 64; ++i)
            {
                // Reset each run: density 7 falls outside every case's range, so a locked step, or
                // a step past the count, that changed would show.
                zt::step (riff, i).density = 7;
                zt::step (riff, i).lockDensity = i < c.lockedSteps ? 1 : 0;
            }

            riff.randomizeAll();
            int raised = 0;

            for (int i = 0; i < c.steps; ++i)
            {
                const int d = riff.getStep (i).density;

                if (i < c.lockedSteps)
                {
                    ASSERT_EQ (d, 7);
                    continue;
                }

                ASSERT_TRUE (d >= c.start && d <= c.end) << d;
                // A step counts as raised when its density lies above the range start.
                if (d > c.start)
                {
                    ++raised;
                    everRaised[i] = true;
                }
            }

            ASSERT_EQ (raised, c.raised);
            for (int i = c.steps; i < 64; ++i)
                ASSERT_EQ (riff.getStep (i).density, 7);
        }

        // The raised steps move around: every unlocked step is raised at some point.
        if (c.raised > 0)
        {
            for (int i = c.lockedSteps; i < c.steps; ++i)
                EXPECT_TRUE (everRaised[i]) << "step " << i;
        }
    }

    // One density step leaves every density as it was.
    riff.getDice().setDensitySteps (1);
    // Written straight into the fields, past the setters, including the steps beyond the count.
    for (auto& s : zt::fields (riff).steps)
        s.density = 5;
    riff.randomizeAll();
    for (auto& s : riff.getSteps())
        EXPECT_EQ (s.density, 5);
}

TEST_F (Randomiser, RangesWithoutNonRootChoicesStillEnd)
{
    UserScalesGuard guard;
    // A scale with no intervals, only its key; the returned type is used below like any built-in
    // one.
    const auto keyOnly = UserScales::addUserScale ("Key only", {}, 0);

    // low, high, type, key, and the one pitch every free step must get (-1: any in the range)
    struct Case
    {
        int low, high;
        u16 type;
        int key;
        int only;
    };
    const Case cases[] {
        { 60, 60, 4, 0, 60 }, // the only pitch is a root
        { 60, 61, 3, 0, 60 }, // C major: 61 fits back to 60
        { 60, 63, 42, 0, 60 }, // major triad: 64 lies outside
        { 62, 64, 43, 2, 62 }, // key D, minor triad: 62 is the root, 65 outside
        { 61, 63, 42, 0, -1 }, // nothing in the scale at all: the clamped draw
        { 60, 72, keyOnly, 0, -1 }, // a scale of the key alone: every fitted pitch is a root
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.low << ".." << c.high << " type " << c.type);
        // The assertion makes sure each type in the cases exists before it is drawn from.
        ASSERT_TRUE (riff.getScale().setType (c.type));
        riff.setKey ((u8) c.key);
        riff.getDice().setPitch ({ c.low, c.high });
        // Eight notes and two roots are asked for even where no non-root pitch fits; the draw must
        // still return.
        riff.getDice().setActiveNotes (8);
        riff.getDice().setRootNotes (2);

        for (int run = 0; run < 20; ++run)
        {
            riff.randomizeAll();

            for (int i = 0; i < 16; ++i)
            {
                const int p = riff.getStep (i).pitch;
                ASSERT_TRUE (p >= c.low && p <= c.high) << p;
                // With -1, only the range is checked.
                if (c.only >= 0)
                {
                    ASSERT_EQ (p, c.only);
                }
            }
        }
    }
}
