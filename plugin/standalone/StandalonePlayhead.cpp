/*
 * Tracks a sample position and a tempo and turns them into JUCE position info. advance moves the
 * count on while playing, and setBPM rescales it so the beat stays in place. getPosition derives
 * seconds, quarter notes and bars from the position, tempo and sample rate. Tempo notifications
 * are posted to the message thread and guarded by a shared token whose expiry tells them the play
 * head is gone.
 */
#include "StandalonePlayhead.h"
#include <juce_events/juce_events.h>
#include <cmath>

namespace zarvel
{
StandalonePlayhead::StandalonePlayhead()
    : alive (std::make_shared<char> (0))
{
}

StandalonePlayhead::~StandalonePlayhead() = default;

void StandalonePlayhead::prepare (double newSampleRate)
{
    // A non-finite or non-positive rate keeps the previous one, so getPosition never divides by
    // zero.
    if (std::isfinite (newSampleRate) && newSampleRate > 0.0)
        sampleRate = newSampleRate;
}

void StandalonePlayhead::advance (int numSamples) noexcept
{
    if (playing && numSamples > 0)
        position += numSamples;
}

void StandalonePlayhead::setBPM (double newBpm, bool notify)
{
    if (! std::isfinite (newBpm) || newBpm <= 0.0)
        return;

    // Same beat at the new tempo. Worked out in double precision: a float position would move
    // the play head by whole samples after a few minutes of playing.
    const auto oldBpm = bpm.load();
    // Beats are proportional to samples × tempo, so 96000 samples at 120 BPM become 192000 at 60
    // BPM; any fraction is rounded down.
    position = (i64) std::floor ((double) position.load() * oldBpm / newBpm);
    bpm = newBpm;

    if (notify)
        postBPMChanged();
}

void StandalonePlayhead::postBPMChanged()
{
    if (! onBPMChanged)
        return;

    std::weak_ptr<char> weak = alive;
    // The lambda reads bpm when it runs, not when posted, so each of several quick changes
    // delivers the latest tempo.
    juce::MessageManager::callAsync ([this, weak] {
        if (weak.expired() || ! onBPMChanged)
            return;

        onBPMChanged (bpm.load());
    });
}

juce::Optional<juce::AudioPlayHead::PositionInfo> StandalonePlayhead::getPosition() const
{
    const auto samples = position.load();
    const auto tempo = bpm.load();
    const auto seconds = (double) samples / sampleRate.load();
    const auto quarters = seconds * tempo / 60.0;
    // At 44100 Hz and 120 BPM, 88200 samples give 2 s and 4 quarters, so bar count 1 with the last
    // bar starting at quarter 4.
    const auto bars = std::floor (quarters / 4.0);

    PositionInfo info;
    info.setIsPlaying (playing);
    info.setBpm (tempo);
    info.setTimeSignature (TimeSignature { 4, 4 });
    info.setTimeInSamples (samples);
    info.setTimeInSeconds (seconds);
    info.setPpqPosition (quarters);
    info.setPpqPositionOfLastBarStart (bars * 4.0);
    info.setBarCount ((int64_t) bars);
    return info;
}
} // namespace zarvel
