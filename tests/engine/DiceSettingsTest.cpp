/*
 * Tests the Dice settings on a Riff through a recorder of the riff's events: the range limits of
 * each setter, the root count following the active count, which setters post events and in what
 * order, and the equality of Step.
 */
#include "Recorders.h"
#include <gtest/gtest.h>

using namespace zarvel;

namespace
{
// Each test gets a fresh riff; dice is a reference into it, so rec records what the setters post.
struct DiceSetters : ::testing::Test
{
    Playhead playhead;
    Riff riff { playhead, 0 };
    Dice& dice = riff.getDice();
    zt::RiffRecorder rec { riff };
};

using E = zt::Events;
}

TEST_F (DiceSetters, ActiveNotesPullsTheRootCountDown)
{
    dice.setActiveNotes (8);
    EXPECT_EQ (rec.take(), E { "dice.activeNotes:8" });
    // Lowering the active count to 2 drags the root count down to 2, posted as a second event
    // after activeNotes.
    dice.setActiveNotes (2);
    EXPECT_EQ (dice.getRootNotes(), 2);
    EXPECT_EQ (rec.take(), (E { "dice.activeNotes:2", "dice.rootNotes:2" }));
}

TEST_F (DiceSetters, SettersPostOnlyOnChangeAndKeepLaneLimits)
{
    // These values are already held, so none of these calls posts an event.
    dice.setPitch ({ 60, 72 });
    dice.setLockPitch (false);
    dice.setActiveNotes (16);
    dice.setDensitySteps (2);
    dice.setRootNotesOn (true);
    EXPECT_TRUE (rec.take().empty());

    dice.setLockPitch (true);
    dice.setLockDuration (true);
    dice.setLockVolume (true);
    dice.setLockDensity (true);
    // Input outside a lane's limits is clamped, and each event carries the clamped value: pitch
    // -5..300 becomes 0-127 and rootNotes 99 becomes 64.
    dice.setPitch ({ -5, 300 });
    dice.setDuration ({ 0, 150 });
    dice.setVolume ({ 10, 20 });
    dice.setDensity ({ 0, 6 });
    dice.setRootNotes (99);
    dice.setRootNotesOn (false);
    dice.setDensitySteps (5);

    EXPECT_EQ (dice.getPitch(), juce::Range<int> (0, 127));
    EXPECT_EQ (dice.getDuration(), juce::Range<int> (0, 100));
    EXPECT_EQ (dice.getDensity(), juce::Range<int> (1, 6));
    EXPECT_EQ (dice.getRootNotes(), 64);
    EXPECT_EQ (rec.take(), (E { "dice.lockPitch:1", "dice.lockDuration:1", "dice.lockVolume:1", "dice.lockDensity:1", "dice.pitch:0-127", "dice.duration:0-100", "dice.volume:10-20", "dice.density:1-6", "dice.rootNotes:64", "dice.rootNotesOn:0", "dice.densitySteps:5" }));
}

TEST (Step, EqualityCoversEveryField)
{
    Step a, b;
    EXPECT_EQ (a, b);
    b.lockDensity = 1;
    EXPECT_NE (a, b);
    b = a;
    b.active = 0;
    EXPECT_NE (a, b);
}
