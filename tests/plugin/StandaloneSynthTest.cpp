/*
 * Tests the standalone synth by driving its note calls and reading its voices' fields. Each test
 * sets the sample rate through the fixture, plays notes with noteOn, noteOff or allNotesOff,
 * renders, and then checks voice counts, per-sample phase steps, gain ramps, shared loudness,
 * freeing and phase bounds. The fixture's renderSamples renders one sample per call, so a voice's
 * per-block work runs at every sample. The last test uses that as the reference that every block
 * size must match exactly. activeNotes is the synth's own count of sounding notes, and it is
 * checked against voice state after each kind of stop.
 */
#include "StandaloneSynth.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace zarvel;

namespace
{
using Voice = StandaloneSynth::SynthVoice;

struct Synth : ::testing::Test
{
    StandaloneSynth synth;
    juce::AudioBuffer<float> buffer { 2, 512 };
    juce::MidiBuffer noMidi;

    // Every test starts at 44100 Hz, which the 440-sample ramp and the angleDelta numbers below
    // assume.
    void SetUp() override { prepare (44100.0); }

    void prepare (double rate)
    {
        // Stops all voices at once, without tail-off, so prepare can switch rate mid-test and no
        // voice carries a ramp or phase into the next case.
        synth.allNotesOff (0, false);
        synth.setCurrentPlaybackSampleRate (rate);
        buffer.clear();
    }

    // Assumes every voice is a SynthVoice: the cast result is dereferenced without a null check.
    Voice& voice (int i) { return *dynamic_cast<Voice*> (synth.getVoice (i)); }

    /** The voice playing note, or null. */
    Voice* voiceFor (int note)
    {
        // Returns the first voice with a matching note; tests use the null result to prove that a
        // note got no voice or was freed.
        for (int i = 0; i < synth.getNumVoices(); ++i)
            if (voice (i).getCurrentlyPlayingNote() == note)
                return &voice (i);
        return nullptr;
    }

    /** Renders numSamples samples one at a time into a fresh buffer, returning channel 0. */
    std::vector<float> renderSamples (int numSamples)
    {
        // One channel is enough, since another test shows both channels are equal; each call
        // renders the single sample at index i.
        juce::AudioBuffer<float> out (1, numSamples);
        out.clear();
        for (int i = 0; i < numSamples; ++i)
            synth.renderNextBlock (out, noMidi, i, 1);
        return { out.getReadPointer (0), out.getReadPointer (0) + numSamples };
    }

    int activeVoices()
    {
        int n = 0;
        for (int i = 0; i < synth.getNumVoices(); ++i)
            n += voice (i).isVoiceActive() ? 1 : 0;
        return n;
    }
};
}

TEST_F (Synth, TenVoicesOneSoundNoStealing)
{
    EXPECT_EQ (synth.getNumVoices(), 10);
    EXPECT_EQ (synth.getNumSounds(), 1);
    EXPECT_FALSE (synth.isNoteStealingEnabled());
    EXPECT_EQ (synth.activeNotes, 0);

    // Eleven notes, 40 to 50, with stealing off: the eleventh, note 50, finds no free voice and is
    // dropped, so 10 voices sound and none plays 50.
    for (int n = 0; n < 11; ++n)
        synth.noteOn (1, 40 + n, 1.0f);

    EXPECT_EQ (activeVoices(), 10);
    EXPECT_EQ (synth.activeNotes, 10);
    EXPECT_EQ (voiceFor (50), nullptr);
}

TEST_F (Synth, NoteFrequencies)
{
    struct Case
    {
        int note;
        double hz;
    };
    // 261.6256 is 440 * 2^(-9/12), middle C in equal temperament.
    for (auto c : { Case { 69, 440.0 }, Case { 81, 880.0 }, Case { 57, 220.0 }, Case { 60, 261.6256 } })
    {
        EXPECT_NEAR (Voice::noteFrequency (c.note), c.hz, 1.0e-3) << c.note;

        synth.noteOn (1, c.note, 1.0f);
        // The step is frequency times 2π (as a float) over the rate; for note 69 that is 440 *
        // 6.2831855 / 44100 ≈ 0.0627 radians per sample.
        EXPECT_FLOAT_EQ (voiceFor (c.note)->angleDelta, Voice::noteFrequency (c.note) * 6.2831855f / 44100.0f);
        synth.allNotesOff (0, false);
    }

    // One second of A4 crosses zero upwards 440 times.
    synth.noteOn (1, 69, 1.0f);
    const auto out = renderSamples (44100);
    int crossings = 0;
    for (size_t i = 1; i < out.size(); ++i)
        crossings += (out[i - 1] < 0.0f && out[i] >= 0.0f) ? 1 : 0;
    EXPECT_NEAR (crossings, 440, 1);
}

TEST_F (Synth, GainRampsOverTenMilliseconds)
{
    // The ramp length is floor (0.01f * rate): 0.01f lies just below 0.01.
    struct Case
    {
        double rate;
        int samples;
    };
    // Worked: 0.01f * 44100 is just under 441, giving 440; 48000 gives 479; 1000 gives 9.
    for (auto c : { Case { 44100.0, 440 }, Case { 48000.0, 479 }, Case { 1000.0, 9 } })
    {
        prepare (c.rate);
        synth.noteOn (1, 60, 1.0f);
        auto& v = *voiceFor (60);
        // A single note at full velocity targets 0.5, the bound later tests use for peaks.
        EXPECT_FLOAT_EQ (v.level, 0.5f);

        const auto out = renderSamples (c.samples);
        EXPECT_FALSE (v.gain.isSmoothing()) << c.rate;
        EXPECT_FLOAT_EQ (v.gain.getCurrentValue(), 0.5f);

        // Linear from silence: halfway through, half the level.
        prepare (c.rate);
        synth.noteOn (1, 60, 1.0f);
        renderSamples (c.samples / 2);
        // The tolerance is one ramp step (0.5 / samples), because samples / 2 rounds down for odd
        // lengths such as 479.
        EXPECT_NEAR (voiceFor (60)->gain.getCurrentValue(), 0.25f, 0.5f / (float) c.samples) << c.rate;
        // Stops one sample short of the full ramp, so the smoother must still be moving; this
        // proves the ramp is not shorter than c.samples.
        renderSamples (c.samples - c.samples / 2 - 1);
        EXPECT_TRUE (voiceFor (60)->gain.isSmoothing()) << c.rate;
    }
}

TEST_F (Synth, SoundingNotesShareTheLoudness)
{
    synth.noteOn (1, 60, 1.0f);
    synth.noteOn (1, 64, 0.5f);
    // One sample lets the voices see the new note count. Each target is the note's level over the
    // square root of the sounding notes: 0.5/√2 ≈ 0.354 for velocity 1, and 0.25/√2 for velocity
    // 0.5.
    renderSamples (1);

    EXPECT_FLOAT_EQ (voiceFor (60)->gain.getTargetValue(), 0.5f / std::sqrt (2.0f));
    EXPECT_FLOAT_EQ (voiceFor (64)->gain.getTargetValue(), 0.25f / std::sqrt (2.0f));

    synth.noteOff (1, 64, 0.0f, false);
    renderSamples (1);
    // With note 64 cut, only 60 sounds, so its target returns to its full level.
    EXPECT_FLOAT_EQ (voiceFor (60)->gain.getTargetValue(), 0.5f);
}

TEST_F (Synth, VoicesAreFreed)
{
    // With tail-off the voice fades over the ramp and counts as sounding until it ends.
    synth.noteOn (1, 60, 1.0f);
    // 600 samples is past the 440-sample attack, so the tail starts from the full level.
    renderSamples (600);
    auto* v = voiceFor (60);
    synth.noteOff (1, 60, 0.0f, true);
    EXPECT_TRUE (v->isVoiceActive());
    EXPECT_TRUE (v->tailingOff);
    EXPECT_EQ (synth.activeNotes, 1);

    // The test pins the freeing to the 441st sample after the note-off: the voice is still active
    // after 440.
    renderSamples (440);
    EXPECT_TRUE (v->isVoiceActive());
    renderSamples (1);
    EXPECT_FALSE (v->isVoiceActive());
    EXPECT_FALSE (v->tailingOff);
    EXPECT_EQ (synth.activeNotes, 0);

    // Without tail-off at once.
    synth.noteOn (1, 62, 1.0f);
    synth.noteOn (1, 65, 1.0f);
    EXPECT_EQ (synth.activeNotes, 2);
    synth.noteOff (1, 62, 0.0f, false);
    EXPECT_EQ (voiceFor (62), nullptr);
    EXPECT_EQ (synth.activeNotes, 1);
    synth.allNotesOff (0, false);
    EXPECT_EQ (activeVoices(), 0);
    EXPECT_EQ (synth.activeNotes, 0);
}

TEST_F (Synth, VoicesStartCleanAfterEveryKindOfStop)
{
    // An all-notes-off reaches idle voices too; their next note must still sound for its length.
    synth.allNotesOff (0, true);
    for (int i = 0; i < synth.getNumVoices(); ++i)
        EXPECT_FALSE (voice (i).tailingOff);
    synth.noteOn (1, 60, 1.0f);
    // 2000 samples is far past the ramp, so a leftover tail flag would already have freed the
    // voice.
    renderSamples (2000);
    ASSERT_NE (voiceFor (60), nullptr);
    EXPECT_EQ (synth.activeNotes, 1);

    // A voice cut without tail-off starts its next note from silence, not where it was cut.
    synth.allNotesOff (0, false);
    EXPECT_EQ (synth.activeNotes, 0);
    synth.noteOn (1, 60, 1.0f);
    const auto out = renderSamples (2);
    // One ramp step is about 0.5 / 440 ≈ 0.0011, so after two samples a gain kept from before the
    // cut would exceed 0.01.
    EXPECT_LT (voiceFor (60)->gain.getCurrentValue(), 0.01f);
    EXPECT_LT (std::abs (out[1]), 0.01f);
}

TEST_F (Synth, NothingIsRenderedWithoutNotes)
{
    // Fills the channels with distinct non-zero values (0.25 and 0.5), to prove rendering neither
    // adds to nor clears the buffer.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, 0.25f * (float) (ch + 1));

    synth.render (buffer, noMidi);
    // An idle voice rendered directly must also leave the buffer untouched.
    voice (0).renderNextBlock (buffer, 0, buffer.getNumSamples());

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_EQ (buffer.getSample (ch, i), 0.25f * (float) (ch + 1));

    // Even after notes have come and gone.
    synth.noteOn (1, 60, 1.0f);
    synth.noteOff (1, 60, 0.0f, false);
    buffer.clear();
    synth.render (buffer, noMidi);
    EXPECT_EQ (buffer.getMagnitude (0, buffer.getNumSamples()), 0.0f);
}

TEST_F (Synth, RendersMidiIntoEveryChannel)
{
    juce::MidiBuffer midi;
    // The note starts at sample 100 of the 512, so samples 0 to 99 must stay silent.
    midi.addEvent (juce::MidiMessage::noteOn (1, 69, 1.0f), 100);

    synth.render (buffer, midi);

    EXPECT_EQ (buffer.getMagnitude (0, 0, 100), 0.0f);
    EXPECT_GT (buffer.getMagnitude (0, 100, 412), 0.0f);
    EXPECT_LE (buffer.getMagnitude (0, 100, 412), 0.5f);
    // Channel 1 must match channel 0 sample for sample.
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        ASSERT_EQ (buffer.getSample (1, i), buffer.getSample (0, i));

    // The note-off fades out over 440 samples inside the next block, and the voice is free after it.
    midi.clear();
    midi.addEvent (juce::MidiMessage::noteOff (1, 69), 0);
    buffer.clear();
    synth.render (buffer, midi);
    EXPECT_GT (buffer.getMagnitude (0, 0, 100), 0.0f);
    // Samples 441 to 511 are silent: the 440-sample tail starts at sample 0, and the voice is
    // freed one sample later.
    EXPECT_EQ (buffer.getMagnitude (0, 441, 71), 0.0f);
    EXPECT_EQ (synth.activeNotes, 0);
    EXPECT_EQ (activeVoices(), 0);
}

TEST_F (Synth, PhaseStaysWithinOneTurn)
{
    // Notes far above the sample rate, including a device reporting 1 Hz or nonsense.
    struct Case
    {
        double rate;
        int note;
    };
    // Note 127 at 8000 or 22050 Hz lies above half the rate; rates of 1 and -1 are degenerate;
    // note 0 at 44100 steps very slowly. The angle must stay within [0, 2π] after every block, and
    // the output must stay finite and bounded.
    for (auto c : { Case { 8000.0, 127 }, Case { 22050.0, 127 }, Case { 1.0, 69 }, Case { -1.0, 100 }, Case { 44100.0, 0 } })
    {
        prepare (c.rate);
        synth.noteOn (1, c.note, 1.0f);
        auto& v = *voiceFor (c.note);

        float peak = 0.0f;
        for (int block = 0; block < 50; ++block)
        {
            juce::AudioBuffer<float> out (1, 256);
            out.clear();
            synth.renderNextBlock (out, noMidi, 0, 256);
            peak = juce::jmax (peak, out.getMagnitude (0, 0, 256));
            ASSERT_GE (v.angle, 0.0f) << c.rate << " " << c.note;
            ASSERT_LE (v.angle, 6.2831855f) << c.rate << " " << c.note;
        }

        EXPECT_LE (peak, 0.51f) << c.rate << " " << c.note;
        EXPECT_TRUE (std::isfinite (peak));
        synth.allNotesOff (0, false);
    }
}

TEST_F (Synth, BlocksOfAnySizeRenderWhatSamplesOneAtATimeRender)
{
    // Ramps up, a chord whose new note changes the shared loudness, tails ending together, a lone
    // note's tail, steady stretches between. (A voice hears of a note ending only at its next
    // block, so tails that end while another note sounds would differ by block size anyway.)
    struct Event
    {
        int at;
        std::function<void (StandaloneSynth&)> apply;
    };
    const std::vector<Event> events {
        { 0, [] (StandaloneSynth& s) { s.noteOn (1, 60, 1.0f); } },
        { 300, [] (StandaloneSynth& s) { s.noteOn (1, 64, 0.5f); } },
        { 1200, [] (StandaloneSynth& s) { s.noteOn (1, 67, 0.8f); } },
        { 2500, [] (StandaloneSynth& s) { s.allNotesOff (1, true); } },
        { 3000, [] (StandaloneSynth& s) { s.noteOn (1, 72, 0.8f); } },
        { 3400, [] (StandaloneSynth& s) { s.noteOff (1, 72, 0.0f, true); } },
    };
    constexpr int length = 4000;

    // Each run builds its own synth, so runs share no state.
    auto renderInBlocks = [&] (int blockSize) {
        StandaloneSynth s;
        s.setCurrentPlaybackSampleRate (44100.0);
        juce::AudioBuffer<float> out (1, length);
        out.clear();
        size_t next = 0;

        for (int pos = 0; pos < length;)
        {
            // Applies every event due at pos before rendering; several events may share one
            // position.
            while (next < events.size() && events[next].at == pos)
                events[next++].apply (s);

            // Blocks are cut at the next event, so each event lands on the same sample whatever
            // the block size. For example, size 512 renders 300 samples, then stops at 300 for the
            // second note.
            const int stop = next < events.size() ? events[next].at : length;
            const int n = juce::jmin (blockSize, stop - pos);
            s.renderNextBlock (out, noMidi, pos, n);
            pos += n;
        }

        EXPECT_EQ (s.activeNotes, 0);
        return std::vector<float> (out.getReadPointer (0), out.getReadPointer (0) + length);
    };

    const auto reference = renderInBlocks (1);
    EXPECT_GT (*std::max_element (reference.begin(), reference.end()), 0.3f);

    for (int size : { 7, 64, 65, 512 })
        EXPECT_EQ (renderInBlocks (size), reference) << size;
}
