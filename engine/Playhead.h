#pragma once

#include "Global.h"
#include <atomic>

namespace zarvel
{
/**
    The transport record the audio callback fills at the start of every block and every riff reads.
    Only the audio thread writes it; the tempo, the playing flag and the before-start flag are
    atomic because the message thread reads them (a motion change loaded from a state or an undo
    looks at the playing flag, the editor's play band at all three).
*/
struct Playhead
{
    std::atomic<bool> isPlaying { false };
    std::atomic<double> bpm { 120.0 };
    i64 timeInSamples = 0;
    std::atomic<bool> beforeStart { false }; // timeInSamples < 0: the host's pre-roll
    double samplesPerBar = 0.0;
    double noteLengths[24] {}; // steps of each note length, then pairs of them

    /** Sets samplesPerBar and every step and pair length from a bar length in samples. */
    void setSamplesPerBar (double bar) noexcept
    {
        samplesPerBar = bar;

        for (size_t i = 0; i < 12; ++i)
            noteLengths[i] = bar * Global::noteFactors[i];

        noteLengths[12] = 2.0 * bar;

        for (int i = 13; i < 24; ++i)
            noteLengths[i] = 2.0 * noteLengths[i - 12];
    }
};
} // namespace zarvel
