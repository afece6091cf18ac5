#pragma once

#include "RiffSettings.h"
#include "Scale.h"

namespace zarvel
{
/**
    The randomiser of one riff: redraws its steps inside the dice's ranges, locks and counts. It
    keeps its own random source and work steps, allocates nothing and bounds every loop, so the
    clock may run it on the audio thread (infinity).
*/
class RiffRandomiser
{
public:
    RiffRandomiser();

    /** Redraws steps 0 to stepsCount - 1 (at least one, at most 64). The caller holds the riff lock
        and the dice lock, and tells the riff's listeners. */
    void randomise (Step* steps, int stepsCount, const DiceSettings& dice, const Scale& scale);

private:
    juce::Random random;
    std::array<Step, Limits::maxSteps> work {};

    JUCE_DECLARE_NON_COPYABLE (RiffRandomiser)
};
} // namespace zarvel
