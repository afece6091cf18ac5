#include "StandaloneSynth.h"
#include <juce_dsp/maths/juce_FastMathApproximations.h>
#include <array>
#include <cmath>
namespace zarvel
{
// Only the fast sine is needed, not the whole DSP module.

namespace
{
    // Far above any real device, and low enough that the ramp length stays an int.
    constexpr double maxSynthRate = 1.0e8;
}

StandaloneSynth::SynthSound::~SynthSound() = default;

//==============================================================================
StandaloneSynth::SynthVoice::SynthVoice (StandaloneSynth& ownerIn)
    : owner (ownerIn)
{
    gain.reset (0);
    gain.setCurrentAndTargetValue (0.0f);
}

StandaloneSynth::SynthVoice::~SynthVoice() = default;

float StandaloneSynth::SynthVoice::noteFrequency (int midiNoteNumber) noexcept
{
    return (float) (440.0 * std::pow (2.0, (midiNoteNumber - 69) / 12.0));
}

void StandaloneSynth::SynthVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int)
{
    // A note above the sample rate would step the phase by more than a turn per sample; only the
    // remainder matters to the sine, and keeping the step under one turn keeps the phase there too.
    angleDelta = std::fmod (noteFrequency (midiNoteNumber) * twoPi * inverseSampleRate, twoPi);

    level = velocity * 0.5f;
    gain.setTargetValue (level);
    tailingOff = false;
    ++owner.activeNotes;
    angle = 0.0f;
}

void StandaloneSynth::SynthVoice::finishNote()
{
    if (owner.activeNotes > 0)
        --owner.activeNotes;

    clearCurrentNote();
    tailingOff = false;
}

void StandaloneSynth::SynthVoice::stopNote (float, bool allowTailOff)
{
    // The synthesiser's all-notes-off reaches idle voices too; they have nothing to stop and no
    // note to uncount.
    if (! isVoiceActive())
        return;

    if (allowTailOff)
    {
        gain.setTargetValue (0.0f);
        tailingOff = true;
        return;
    }

    // Cut at once: the next note must ramp up from silence, not from where this one was.
    gain.setCurrentAndTargetValue (0.0f);
    finishNote();
}

void StandaloneSynth::SynthVoice::renderNextBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (! isVoiceActive() || buffer.getNumChannels() == 0)
        return;

    if (! tailingOff)
        gain.setTargetValue (level * (1.0f / std::sqrt ((float) juce::jmax (1, owner.activeNotes))));

    buffer.setNotClear();
    auto* out = buffer.getWritePointer (0);
    const int end = startSample + numSamples;
    int i = startSample;

    // While the gain ramps, sample by sample.
    for (; i < end && gain.isSmoothing(); ++i)
    {
        const float g = gain.getNextValue();
        out[i] += juce::dsp::FastMathApproximations::sin (wrappedAngle()) * g;
        advance();
    }

    if (i < end && tailingOff)
    {
        finishNote();
        return;
    }

    // At a steady gain the phases go first, then the sines, which depend on nothing but their
    // phase and so are computed several at a time: the same operations, the same samples.
    const float g = gain.getTargetValue();
    std::array<float, 64> phases;

    while (i < end)
    {
        const int n = juce::jmin ((int) phases.size(), end - i);

        for (int k = 0; k < n; ++k)
        {
            phases[(size_t) k] = wrappedAngle();
            advance();
        }

        for (int k = 0; k < n; ++k)
            out[i + k] += juce::dsp::FastMathApproximations::sin (phases[(size_t) k]) * g;

        i += n;
    }
}

void StandaloneSynth::SynthVoice::setCurrentPlaybackSampleRate (double rate)
{
    juce::SynthesiserVoice::setCurrentPlaybackSampleRate (rate);

    const double r = std::isfinite (rate) ? juce::jlimit (1.0, maxSynthRate, rate) : 1.0;

    // 10 ms; the float factor makes 44.1 kHz give 440 samples.
    gain.reset ((int) std::floor ((double) 0.01f * r));
    inverseSampleRate = (float) (1.0 / r);
}

//==============================================================================
StandaloneSynth::StandaloneSynth()
{
    setNoteStealingEnabled (false);

    for (int i = 0; i < numVoices; ++i)
        addVoice (new SynthVoice (*this));

    addSound (new SynthSound());
}

StandaloneSynth::~StandaloneSynth() = default;

void StandaloneSynth::render (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi)
{
    const int numSamples = buffer.getNumSamples();

    if (numSamples <= 0 || buffer.getNumChannels() == 0)
        return;

    bool sounding = ! midi.isEmpty();

    {
        const juce::ScopedLock sl (lock);

        for (auto* voice : voices)
            sounding = sounding || voice->isVoiceActive();
    }

    if (! sounding)
        return;

    renderNextBlock (buffer, midi, 0, numSamples);

    for (int ch = 1; ch < buffer.getNumChannels(); ++ch)
        buffer.copyFrom (ch, 0, buffer, 0, 0, numSamples);
}
} // namespace zarvel
