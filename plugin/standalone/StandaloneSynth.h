#pragma once

#include "Types.h"
#include <juce_audio_basics/juce_audio_basics.h>

namespace zarvel
{
/**
    A ten-voice sine synthesiser that lets the host-less program sound the riffs' notes.

    Voices share their loudness: each one aims at its velocity level divided by the square root of
    the number of notes sounding, so a chord grows with the root of its size, not the size itself.
    Gain moves in 10 ms linear ramps. No note stealing: an eleventh note is dropped.
    Everything the voices touch (activeNotes included) runs under the synthesiser's own lock.
*/
class StandaloneSynth : public juce::Synthesiser
{
public:
    static constexpr int numVoices = 10;

    class SynthSound : public juce::SynthesiserSound
    {
    public:
        ~SynthSound() override;
        bool appliesToNote (int) override { return true; }
        bool appliesToChannel (int) override { return true; }
    };

    class SynthVoice : public juce::SynthesiserVoice
    {
    public:
        explicit SynthVoice (StandaloneSynth& owner);
        ~SynthVoice() override;

        bool canPlaySound (juce::SynthesiserSound*) override { return true; }
        void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int pitchWheel) override;
        void stopNote (float velocity, bool allowTailOff) override;
        void pitchWheelMoved (int) override {}
        void controllerMoved (int, int) override {}
        using juce::SynthesiserVoice::renderNextBlock;
        void renderNextBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;
        void setCurrentPlaybackSampleRate (double rate) override;

        /** The oscillator frequency of a MIDI note. */
        static float noteFrequency (int midiNoteNumber) noexcept;

        StandaloneSynth& owner;
        juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> gain;
        float level = 0.0f;
        float angle = 0.0f;
        float angleDelta = 0.0f;
        float inverseSampleRate = 1.0f;
        bool tailingOff = false;

    private:
        void finishNote();

        /** The phase in -pi..pi, as the sine wants it. */
        float wrappedAngle() const noexcept { return angle >= pi ? angle - twoPi : angle; }

        /** One sample on: the phase stays within one turn. */
        void advance() noexcept
        {
            angle += angleDelta;

            if (angle > twoPi)
                angle -= twoPi;
        }

        static constexpr float twoPi = 6.2831855f;
        static constexpr float pi = 3.1415927f;
    };

    StandaloneSynth();
    ~StandaloneSynth() override;

    /** Plays midi into the whole of buffer: the voices add their sound to channel 0, which is then
        copied over the other channels so the mono preview sounds on every speaker. */
    void render (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi);

    /** The lock JUCE's synthesiser takes around every render; nothing else takes it. */
    const juce::CriticalSection& getRenderLock() const noexcept { return lock; }

    /** Notes started and not yet released. */
    i32 activeNotes = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneSynth)
};
} // namespace zarvel
