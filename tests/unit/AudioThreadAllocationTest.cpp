/*
 * Checks that the audio thread's steady playback makes no heap allocations and no lock waits:
 * first a single riff rendered and queued by hand, then a whole processor with four busy riffs on
 * devices under two wrapper types. CountAllocations counts for the calling thread from its
 * construction while it stays in scope. Warm-up blocks run before each counted window, so
 * allocations made once at setup are not counted. A final test checks that the counter does see a
 * lock wait when another thread holds the lock.
 */
#include "AllocationCounter.h"
#include "FakeMidiDevices.h"
#include "TestSupport.h"
#include "VLMidiManager.h"
#include "VLMidiSender.h"
#include "VLProcessor.h"
#include "VLSequencer.h"
#include "RiffSupport.h"
#include "TestPlayHead.h"
#include <gtest/gtest.h>
#include <thread>

// Counts the allocations and lock waits the calling thread makes while it is counting: the audio
// thread's work in steady playback (rendering a riff, queueing its block for a device) must make
// none. A ping-pong
// turn and an infinity re-dice post notifications, which may allocate, so these riffs have neither.
using zt::CountAllocations;

TEST (AudioThread, SteadyPlaybackAllocatesNothing)
{
    juce::CriticalSection callbackLock;
    VLMidiManager manager (nullptr, nullptr, callbackLock, std::make_unique<zt::FakeMidiDevices>());
    manager.setMidiKeyboardMode (true);
    manager.keyHeld = true;
    manager.lastKey = 62;

    VLPlayhead playhead;
    // 88200 samples per bar is two seconds at the 44100 rate passed to queueBlock.
    playhead.setSamplesPerBar (88200.0);
    playhead.isPlaying = true;

    VLSequencer riff (playhead, &manager, 0);
    riff.editTarget = true;
    riff.setQuantization (noteLength1_64);
    riff.setShuffle (40.0);
    riff.setTie (true);

    // Sixteen steps; those where i % 5 == 4 (4, 9, 14) stay uninitialized, pitches cycle through
    // 60..62, density through 1..4, and durations go 20, 25, … 95.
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
    // Space is reserved up front so that adding events inside the counted loop does not grow the
    // buffer.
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
    // Four warm-up blocks run before counting starts.
    renderBlocks (4, t);

    int events = 0;
    {
        const CountAllocations allocationsDuring;
        renderBlocks (400, t);
        // Only the last counted block's events are kept; the check below uses them to show the
        // riff was actually playing.
        events = midi.getNumEvents();
        EXPECT_EQ (allocationsDuring.count(), 0);
    }

    EXPECT_GT (events, 0);
}

namespace
{
    /** Devices whose outputs only count what they are sent, allocating nothing. */
    struct QuietDevices : VLMidiDevices
    {
        // Every output adds to the one counter owned by the test, and starting or stopping its
        // background thread does nothing.
        struct QuietOutput : Output
        {
            explicit QuietOutput (int& eventsIn) : events (eventsIn) {}
            void startBackgroundThread() override {}
            void stopBackgroundThread() override {}
            void sendMessageNow (const juce::MidiMessage&) override { ++events; }
            void sendBlockOfMessages (const juce::MidiBuffer& block, double, double) override { events += block.getNumEvents(); }
            int& events;
        };

        explicit QuietDevices (int& eventsIn) : events (eventsIn) {}

        juce::Array<juce::MidiDeviceInfo> getAvailableInputs() override  { return {}; }
        juce::Array<juce::MidiDeviceInfo> getAvailableOutputs() override { return { juce::MidiDeviceInfo ("Quiet", "q") }; }
        std::unique_ptr<Output> openOutput (const juce::String&) override { return std::make_unique<QuietOutput> (events); }

        int& events;
    };

}

TEST (AudioThread, ProcessorSteadyPlaybackOfFourBusyRiffsAllocatesNothing)
{
    // Runs once as a VST3 plugin and once as a standalone app, since the two take different paths
    // for transport and MIDI.
    for (auto type : { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_Standalone })
    {
        SCOPED_TRACE ((int) type);
        zt::ScopedUserFolder userFolder;
        int deviceEvents = 0;

        juce::AudioProcessor::setTypeOfNextNewPlugin (type);
        VLProcessor processor (std::make_unique<QuietDevices> (deviceEvents));
        // Reset right after construction so that later processors are not created with this
        // wrapper type.
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        zt::TestPlayHead host;
        // Only the plugin build is given the test host's play head.
        if (! processor.isStandalone())
            processor.setPlayHead (&host);

        processor.setRateAndBufferSizeDetails (48000.0, 512);
        processor.prepareToPlay (48000.0, 512);

        // Four busy riffs, each on a device, playing forward (a ping-pong turn posts a notification).
        for (u8 r = 0; r < 4; ++r)
        {
            zt::makeBusy (*processor.manager.sequencers[r], r, VLMotion::forward);
            processor.manager.midiManager.setOutputConnectionDevice (r, 1);
        }

        // Delivers the messages that setup posted, so their work happens before the counted
        // window.
        zt::drainMessages();

        juce::AudioBuffer<float> audio (2, 512);
        juce::MidiBuffer midi;
        midi.ensureSize (16384);
        int hostEvents = 0;

        auto renderBlocks = [&] (int count)
        {
            for (int b = 0; b < count; ++b, host.time += 512)
            {
                midi.clear();
                processor.processBlock (audio, midi);
                hostEvents += midi.getNumEvents();
            }
        };

        renderBlocks (8);
        // Eight warm-up blocks, then both counters restart from zero.
        hostEvents = deviceEvents = 0;

        {
            // 2000 blocks: about 21 s, eleven times round every riff.
            const CountAllocations allocationsDuring;
            renderBlocks (2000);
            EXPECT_EQ (allocationsDuring.count(), 0);
            EXPECT_EQ (allocationsDuring.lockWaits(), 0);
        }

        // More than one event per block per riff on average, so the counted blocks were busy.
        EXPECT_GT (hostEvents, 2000 * 4);
        // Every event the host received also reached a device.
        EXPECT_EQ (deviceEvents, hostEvents);

        // The host play head is detached before it leaves scope.
        processor.setPlayHead (nullptr);
        zt::drainMessages();
    }
}

// The lock-wait count above proves something only if a wait is seen when there is one.
TEST (AudioThread, ALockHeldByAnotherThreadCountsAsAWait)
{
    // Skipped where the lock-wait count is not available.
    if (! CountAllocations::countsLockWaits())
        GTEST_SKIP() << "this build's sanitizer owns the mutex functions";

    juce::CriticalSection lock;
    juce::WaitableEvent held, release;

    // This thread holds the lock until release is signalled.
    std::thread other ([&] {
        const juce::ScopedLock sl (lock);
        held.signal();
        release.wait (10000);
    });

    held.wait (10000);
    // Signals release after 50 ms, so the lock below is still held when the main thread asks for
    // it and must wait.
    std::thread releaser ([&] { juce::Thread::sleep (50); release.signal(); });

    {
        const CountAllocations counter;
        { const juce::ScopedLock sl (lock); }
        // The contended lock counts as exactly one wait.
        EXPECT_EQ (counter.lockWaits(), 1);
    }

    other.join();
    releaser.join();

    const CountAllocations counter;
    { const juce::ScopedLock sl (lock); }
    // Once the lock is free, taking it counts no wait.
    EXPECT_EQ (counter.lockWaits(), 0);
}
