/*
 * Tests VLProcessor as a host drives it: its fixed identity, and notes rendered at exact sample
 * offsets. TestPlayHead is a transport moved by hand, and its flags leave out the whole position
 * or parts of it. The fixture attaches it and prepares the processor at 48 kHz with 512-sample
 * blocks. block() sets host time and position, runs one processBlock, reports the MIDI as strings
 * and records whether the audio came out silent.
 */
#include "Recorders.h"
#include "VLProcessor.h"
#include <gtest/gtest.h>

namespace
{
    /** A host transport the test moves by hand. */
    struct TestPlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            if (! available)
                return {};

            PositionInfo info;
            info.setIsPlaying (playing);
            info.setBpm (bpm);
            if (hasTime) info.setTimeInSamples (time);
            if (hasPpq) info.setPpqPosition (ppq);
            return info;
        }

        bool available = true, playing = true, hasTime = true, hasPpq = true;
        double bpm = 120.0, ppq = 0.0;
        juce::int64 time = 0;
    };

    struct Processor : ::testing::Test
    {
        Processor()
        {
            processor.setPlayHead (&host);
            processor.setRateAndBufferSizeDetails (48000.0, 512);
            processor.prepareToPlay (48000.0, 512);
        }

        // Detaches the play head and delivers the waiting messages before the members are
        // destroyed.
        ~Processor() override { processor.setPlayHead (nullptr); zt::drainMessages(); }

        /** Runs one block at the host time and returns its MIDI as "sample:on60" strings. */
        zt::Events block (juce::int64 time, int n = 512, juce::MidiBuffer input = {})
        {
            host.time = time;
            // At 120 BPM and 48 kHz a quarter note lasts 24000 samples, so ppq follows time.
            host.ppq = (double) time / 24000.0;
            juce::AudioBuffer<float> audio (2, n);
            audio.clear();
            // A nonzero input sample, so "silent" proves that processBlock cleared the audio.
            audio.setSample (0, 0, 0.5f);
            processor.processBlock (audio, input);
            silent = audio.getMagnitude (0, n) == 0.0f;

            zt::Events out;
            for (const auto m : input)
            {
                const auto msg = m.getMessage();
                // Formats each event as "sample:on|off|cc" followed by the note or controller
                // number and "@channel".
                out.push_back (std::to_string (m.samplePosition) + (msg.isNoteOn() ? ":on" : msg.isNoteOff() ? ":off" : ":cc")
                               + std::to_string (msg.isController() ? msg.getControllerNumber() : msg.getNoteNumber())
                               + "@" + std::to_string (msg.getChannel()));
            }
            return out;
        }

        VLSequencer& riff (int i) { return *processor.manager.sequencers[(size_t) i]; }

        TestPlayHead host;
        VLProcessor processor;
        bool silent = false;
    };
}

TEST_F (Processor, Identity)
{
    EXPECT_EQ (processor.getName(), "Zarvel");
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor.acceptsMidi() && processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTotalNumInputChannels(), 0);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
}

TEST_F (Processor, RendersRiffNotesSampleExactlyIntoSilentAudio)
{
    // 120 BPM at 48 kHz: a "1/16" step lasts 6000 samples.
    riff (0).setPitchForAllSteps (60);
    auto events = block (0);
    EXPECT_TRUE (silent);
    EXPECT_EQ (events, (zt::Events { "0:on60@1" }));

    // The blocks from 512 to 5120 carry no events.
    for (juce::int64 t = 512; t < 5632; t += 512)
        EXPECT_TRUE (block (t).empty()) << t;

    // This block covers samples 5632 to 6143, and the step boundary at 6000 is offset 6000 - 5632
    // = 368.
    events = block (5632);
    // The second step of a pair starts at the first sample past the split.
    EXPECT_EQ (events, (zt::Events { "368:off60@1", "369:on60@1" }));
}
