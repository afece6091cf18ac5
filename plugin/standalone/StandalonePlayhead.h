#pragma once

#include "Types.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>
#include <functional>
#include <memory>

namespace zarvel
{
/**
    The transport of the host-less program: it plays from the moment it is built at 120 BPM in 4/4,
    and the processor moves it on by each block it has rendered.

    Installed as the processor's play head, so whatever looks for it finds it with a dynamic_cast
    on juce::AudioProcessor::getPlayHead(). Tempo changes come from the message thread under the
    processor's callback lock; the audio thread reads and advances it inside the same lock. The
    fields are atomic so the editor may also read them at any time.
*/
class StandalonePlayhead : public juce::AudioPlayHead
{
public:
    static constexpr double defaultBpm = 120.0;

    StandalonePlayhead();
    ~StandalonePlayhead() override;

    /** Sample rate for the musical position; the processor passes its own from prepareToPlay. */
    void prepare (double sampleRate);

    /** Audio thread, after each block: moves the position on by the block's length while playing. */
    void advance (int numSamples) noexcept;

    void setPlaying (bool shouldPlay) noexcept { playing = shouldPlay; }
    bool isPlaying() const noexcept { return playing; }

    /** Back to the first sample. */
    void rewind() noexcept { position = 0; }

    /** Caller holds the processor's callback lock. Keeps the position at the same musical place
        and stores the tempo; a tempo of 0 or below (or not a number) is ignored. With notify set,
        onBPMChanged is called later on the message thread with the tempo current then. */
    void setBPM (double newBpm, bool notify);

    /** setBPM's notification on its own, for a caller that changed the tempo without it under the
        callback lock and posts once it has let go. */
    void postBPMChanged();

    juce::Optional<PositionInfo> getPosition() const override;

    std::atomic<double> bpm { defaultBpm };
    std::atomic<i64> position { 0 };
    std::function<void (double)> onBPMChanged;

private:
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<bool> playing { true };

    // Pending tempo notifications check this before touching the play head.
    std::shared_ptr<char> alive;

    JUCE_DECLARE_NON_COPYABLE (StandalonePlayhead)
};
} // namespace zarvel
