#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <optional>

namespace zt
{
/** A host transport a test moves by hand. Its quarter-note position follows the time unless
        the test sets ppq; `available` false gives blocks without a position. */
struct TestPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! available)
            return {};

        PositionInfo info;
        info.setIsPlaying (playing);
        info.setBpm (bpm);

        if (hasTime)
            info.setTimeInSamples (time);

        if (hasPpq)
            info.setPpqPosition (ppq.value_or ((double) time * bpm / (60.0 * sampleRate)));

        return info;
    }

    bool available = true, playing = true, hasTime = true, hasPpq = true;
    double bpm = 120.0, sampleRate = 48000.0;
    std::optional<double> ppq;
    juce::int64 time = 0;
};
}
