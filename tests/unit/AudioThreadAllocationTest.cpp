#include "AllocationCounter.h"
#include "FakeMidiDevices.h"
#include "VLMidiManager.h"
#include "VLMidiSender.h"
#include "VLSequencer.h"
#include <gtest/gtest.h>

// Counts the allocations the calling thread makes while it is counting: the audio thread's work in
// steady playback (rendering a riff, queueing its block for a device) must make none. A ping-pong
// turn and an infinity re-dice post notifications, which may allocate, so this riff has neither.
using zt::CountAllocations;

TEST (AudioThread, SteadyPlaybackAllocatesNothing)
{
    juce::CriticalSection callbackLock;
    VLMidiManager manager (nullptr, nullptr, callbackLock, std::make_unique<zt::FakeMidiDevices>());
    manager.setMidiKeyboardMode (true);
    manager.keyHeld = true;
    manager.lastKey = 62;

    VLPlayhead playhead;
    playhead.setSamplesPerBar (88200.0);
    playhead.isPlaying = true;

    VLSequencer riff (playhead, &manager, 0);
    riff.editTarget = true;
    riff.setQuantization (noteLength1_64);
    riff.setShuffle (40.0);
    riff.setTie (true);

    for (int i = 0; i < 16; ++i)
    {
        VLStep s;
        s.initialized = (i % 5) != 4;
        s.pitch = 60 + (i % 3);
        s.density = (u8) (1 + i % 4);
        s.duration = (u8) (20 + 5 * i);
        riff.steps[i] = s;
    }

    juce::MidiBuffer midi;
    midi.ensureSize (8192);

    VLMidiSender sender ([] (const juce::MidiMessage&) {});

    auto renderBlocks = [&] (int count, i64& t)
    {
        for (int b = 0; b < count; ++b, t += 512)
        {
            playhead.timeInSamples = t;
            midi.clear();
            riff.getNextAudioBlock (juce::AudioSourceChannelInfo (nullptr, 0, 512), midi);
            sender.queueBlock (midi, 0.0, 44100.0);
        }
    };

    i64 t = 0;
    renderBlocks (4, t);

    int events = 0;
    {
        const CountAllocations allocationsDuring;
        renderBlocks (400, t);
        events = midi.getNumEvents();
        EXPECT_EQ (allocationsDuring.count(), 0);
    }

    EXPECT_GT (events, 0);
}
