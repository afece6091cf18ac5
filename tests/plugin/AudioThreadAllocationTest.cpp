#include "AllocationCounter.h"
#include "FakeMidiDevices.h"
#include "ManagerRecorder.h"
#include "Recorders.h"
#include "TestSupport.h"
#include "MidiManager.h"
#include "MidiSender.h"
#include "Processor.h"
#include "Riff.h"
#include "RiffSupport.h"
#include "TestPlayHead.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <iostream>
#include <random>
#include <thread>

using namespace zarvel;

// Counts the allocations, lock waits and locks outside the audio thread's own (callback, riff, dice,
// output) that the audio thread makes while it is counting: in any playback it must make none. Its
// notifications (ping-pong turns, re-dice, mapped controllers, fast-preset requests, learning) are
// flagged without allocating and delivered later on the message thread.
using zt::CountAllocations;

namespace
{
struct RiffCase
{
    const char* name;
    Motion motion;
    bool infinity, tie, sustain, keyboard;
};
}

TEST (AudioThread, EveryRiffPlaybackAllocatesNothing)
{
    const RiffCase cases[] = {
        { "forward, tie, ratchets", Motion::forward, false, true, false, false },
        { "backwards, sustain", Motion::backwards, false, false, true, false },
        { "ping-pong, infinity", Motion::pingPong, true, false, false, false },
        { "ping-pong, tie and sustain, keys", Motion::pingPong, false, true, true, true },
        { "backwards, infinity, keys", Motion::backwards, true, true, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RiffInput input;
        input.keyboardMode = c.keyboard;
        input.keyHeld = true;
        input.key = 62;

        Playhead playhead;
        playhead.setSamplesPerBar (88200.0);
        playhead.isPlaying = true;

        Riff riff (playhead, 0);
        riff.setEditTarget (true);
        riff.setQuantization (noteLength1_64);
        riff.setShuffle (40.0);
        riff.setMotion (c.motion);
        riff.setTie (c.tie);
        riff.setSustain (c.sustain);
        riff.setInfinity (c.infinity);
        riff.setInfinityTimes (1);
        riff.setStepsCount (16);
        riff.getDice().setDensity ({ 1, 4 });

        for (int i = 0; i < 16; ++i)
        {
            Step s;
            s.initialized = (i % 5) != 4;
            s.pitch = 60 + (i % 3) / 2;
            s.density = (u8) (1 + i % 4);
            s.duration = (u8) (20 + 5 * i);
            zt::step (riff, i) = s;
        }

        zt::RiffRecorder recorder (riff);
        recorder.take();

        juce::MidiBuffer midi;
        midi.ensureSize (8192);
        MidiSender sender ([] (const juce::MidiMessage&) {});

        auto renderBlocks = [&] (int count, i64& t, int& events) {
            for (int b = 0; b < count; ++b, t += 512)
            {
                // This thread is the message thread: marked as an audio callback, as a host
                // rendering offline there would be.
                const Notifications::AudioCallback audioCallback;
                playhead.timeInSamples = t;
                midi.clear();
                riff.getNextAudioBlock (juce::AudioSourceChannelInfo (nullptr, 0, 512), midi, input);
                sender.queueBlock (midi, 0.0, 44100.0);
                events += midi.getNumEvents();
            }
        };

        i64 t = 0;
        int events = 0;
        renderBlocks (4, t, events);
        events = 0;

        {
            const CountAllocations allocationsDuring;
            renderBlocks (400, t, events);
            EXPECT_EQ (allocationsDuring.count(), 0);
        }

        EXPECT_GT (events, 200);

        // The clock's notifications arrive once the message thread collects them.
        const auto arrived = recorder.take();
        const auto count = [&arrived] (const std::string& e) { return std::count (arrived.begin(), arrived.end(), e); };
        EXPECT_EQ (count ("pattern") > 0, c.infinity);
        EXPECT_EQ (count ("motion:2") > 0, c.motion == Motion::pingPong);
    }
}

namespace
{
/** Devices whose outputs only count what they are sent, allocating nothing. */
struct QuietDevices : MidiDevices
{
    struct QuietOutput : Output
    {
        explicit QuietOutput (int& eventsIn)
            : events (eventsIn)
        {}
        void startBackgroundThread() override {}
        void stopBackgroundThread() override {}
        void sendMessageNow (const juce::MidiMessage&) override { ++events; }
        void sendBlockOfMessages (const juce::MidiBuffer& block, double, double) override { events += block.getNumEvents(); }
        int& events;
    };

    explicit QuietDevices (int& eventsIn)
        : events (eventsIn)
    {}

    juce::Array<juce::MidiDeviceInfo> getAvailableInputs() override { return {}; }
    juce::Array<juce::MidiDeviceInfo> getAvailableOutputs() override { return { juce::MidiDeviceInfo ("Quiet", "q") }; }
    std::unique_ptr<Output> openOutput (const juce::String&) override { return std::make_unique<QuietOutput> (events); }

    int& events;
};

constexpr int blockSize = 256;

/** Every command of the controller dispatch. */
std::vector<u8> everyCommand()
{
    std::vector<u8> commands;

    for (int c = 0; c <= 9; ++c)
        commands.push_back ((u8) c);
    for (int c = 20; c <= 56; ++c)
        commands.push_back ((u8) c);
    for (int c = 70; c <= 82; ++c)
        commands.push_back ((u8) c);
    for (int c = 100; c <= 115; ++c)
        commands.push_back ((u8) c);

    return commands;
}

/** A plug-in instance in one form whose four riffs play every way at once (ping-pong with
        infinity, backwards with tie and sustain, ratchets everywhere, keyboard mode), each riff on
        a device, every controller command mapped (command i of everyCommand() on controller i) and
        four fast presets of that state saved. */
struct Playback
{
    explicit Playback (juce::AudioProcessor::WrapperType type)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (type);
        processor = std::make_unique<Processor> (std::make_unique<QuietDevices> (deviceEvents));
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        if (! processor->isStandalone())
            processor->setPlayHead (&host);

        host.sampleRate = 48000.0;
        processor->setRateAndBufferSizeDetails (48000.0, blockSize);
        processor->prepareToPlay (48000.0, blockSize);

        auto& manager = processor->manager;
        const Motion motions[] = { Motion::pingPong, Motion::backwards, Motion::forward, Motion::pingPong };

        for (u8 r = 0; r < 4; ++r)
        {
            auto& riff = *manager.sequencers[r];
            zt::makeBusy (riff, r, motions[r]);

            // Rests, and runs of one pitch, for sustain and tie to hold across.
            for (u8 i = 0; i < 64; ++i)
            {
                auto s = riff.getStep (i);
                s.initialized = i % 7 == 3 ? 0 : 1;
                s.pitch = 48 + r * 7 + (i / 3) % 12;
                s.density = (u8) (1 + i % 8);
                riff.setStep (i, s);
            }

            riff.setInfinity (r == 0 || r == 3);
            riff.setInfinityTimes (r == 0 ? 1 : 2);
            riff.setTie (r == 1 || r == 2);
            riff.setSustain (r == 1);
            riff.setRange ({ (u8) (r * 4), (u8) (40 + r * 5) });
            manager.midiManager.setOutputConnectionDevice (r, 1);
        }

        manager.midiManager.setMidiKeyboardMode (true);

        for (size_t i = 0; i < commands.size(); ++i)
            manager.midiManager.mapping.setCCForCommandId (commands[i], (u8) i);

        for (u8 slot = 0; slot < 4; ++slot)
            manager.saveFastPreset (slot);

        processor->getStateInformation (state);

        riffRecorders.reserve (4);
        for (auto& riff : manager.sequencers)
            riffRecorders.push_back (std::make_unique<zt::RiffRecorder> (*riff));

        managerRecorder = std::make_unique<zt::ManagerRecorder> (manager);
        zt::drainMessages();

        audio.setSize (2, blockSize);
        midi.ensureSize (16384);

        // Only the audio thread's own locks; the preview synthesiser's is the Standalone's.
        const auto& riffs = manager.sequencers;
        zt::CountAllocations::allowLocks ({ &processor->getCallbackLock(),
                                            &riffs[0]->getLock(), &riffs[1]->getLock(), &riffs[2]->getLock(), &riffs[3]->getLock(),
                                            &riffs[0]->getDice().getLock(), &riffs[1]->getDice().getLock(), &riffs[2]->getDice().getLock(), &riffs[3]->getDice().getLock(),
                                            &manager.midiManager.outputLock, &processor->standaloneSynth.getRenderLock() });
    }

    ~Playback()
    {
        zt::CountAllocations::allowLocks ({});
        riffRecorders.clear();
        managerRecorder.reset();
        processor->setPlayHead (nullptr);
        processor.reset();
        zt::drainMessages();
    }

    /** The input of the next block: a few mapped controllers and now and then a key. Built
            outside the count. */
    void prepareInput (std::mt19937& random)
    {
        midi.clear();
        const int values[] = { 0, 1, 30, 63, 64, 100, 126, 127, 127 };

        for (int e = (int) (random() % 3); --e >= 0;)
        {
            const int value = random() % 4 == 0 ? (int) (random() % 128) : values[random() % std::size (values)];
            midi.addEvent (juce::MidiMessage::controllerEvent (1, (int) (random() % commands.size()), value), (int) (random() % blockSize));
        }

        if (random() % 8 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 48 + (int) (random() % 24), (juce::uint8) 100), (int) (random() % blockSize));
        else if (random() % 16 == 0)
            midi.addEvent (juce::MidiMessage::noteOff (1, processor->manager.midiManager.lastKey.load()), (int) (random() % blockSize));
    }

    /** One block as the host's wrapper runs it, inside the callback lock. */
    void renderBlock()
    {
        {
            const juce::ScopedLock sl (processor->getCallbackLock());
            processor->processBlock (audio, midi);
        }

        hostEvents += midi.getNumEvents();
        host.time += blockSize;
    }

    /** Message-thread work: an edit inside an undo action, an undo, a preset or state load, a
            panic, a transport stop (between blocks only: the test's transport is not thread-safe),
            delivery of what is pending. */
    void messageThreadWork (std::mt19937& random, int step, bool betweenBlocks)
    {
        auto& manager = processor->manager;
        auto& riff = *manager.sequencers[random() % 4];

        switch (step % 8)
        {
            case 0:
            case 1:
            case 2:
            {
                manager.undoManager.startUndoableAction();

                switch (random() % 8)
                {
                    case 0: riff.setMotion ((Motion) (random() % 3)); break;
                    case 1: riff.setStepsCount ((u8) (8 + random() % 57)); break;
                    case 2: riff.transpose ((i8) ((int) (random() % 7) - 3)); break;
                    case 3: riff.setOctaveState ((u8) (random() % 5), true); break;
                    case 4: riff.setInfinity (random() % 2 == 0); break;
                    case 5:
                        riff.setSustain (random() % 2 == 0);
                        riff.setTie (random() % 2 == 0);
                        break;
                    case 6: riff.randomizeAll(); break;
                    default: riff.setStep ((u8) (random() % 64), zt::note (40 + (int) (random() % 40))); break;
                }

                manager.undoManager.endUndoableAction();
                break;
            }

            case 3: manager.undoManager.undo(); break;
            case 4: manager.loadPreset (manager.getPresetName ((int) (random() % 4))); break;
            case 5: processor->setStateInformation (state.getData(), (int) state.getSize()); break;
            case 6:
                manager.midiManager.panicRequested = random() % 4 == 0;

                if (betweenBlocks)
                    host.playing = ! host.playing || random() % 4 != 0;
                break;

            default: zt::drainMessages(); break;
        }
    }

    /** How many times each riff notification kind arrived, over all riffs. */
    int arrived (const std::string& event) const
    {
        int n = 0;

        for (auto& r : riffRecorders)
            n += (int) std::count (r->events.begin(), r->events.end(), event);

        return n;
    }

    int deviceEvents = 0;
    std::unique_ptr<Processor> processor;
    zt::TestPlayHead host;
    const std::vector<u8> commands = everyCommand();
    juce::MemoryBlock state;
    std::vector<std::unique_ptr<zt::RiffRecorder>> riffRecorders;
    std::unique_ptr<zt::ManagerRecorder> managerRecorder;
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
    int hostEvents = 0;
};

const juce::AudioProcessor::WrapperType forms[] = { juce::AudioProcessor::wrapperType_VST3,
                                                    juce::AudioProcessor::wrapperType_Standalone };
}

// The audio work runs on this thread (the message thread, marked as an audio callback the way a
// host's offline render would run it), and the message-thread work between its blocks: every block
// is counted whole, and every state the edits, undos and loads leave is played.
TEST (AudioThread, EveryPlaybackWithControllersAndEditsBetweenBlocksAllocatesNothing)
{
    for (auto type : forms)
    {
        SCOPED_TRACE ((int) type);
        zt::ScopedUserFolder userFolder;
        Playback p (type);
        std::mt19937 random (7);
        auto& mapping = p.processor->manager.midiManager.mapping;

        int allocations = 0, waits = 0, otherLocks = 0;

        for (int b = 0; b < 3000; ++b)
        {
            p.prepareInput (random);

            // Now and then a command is learnt onto another controller and back, on the audio thread.
            const int learnt = b % 200 == 100 ? 0 : (b % 200 == 101 ? 1 : -1);

            if (learnt >= 0)
            {
                const int index = (b / 200) % (int) p.commands.size();
                mapping.learnCommandId = p.commands[(size_t) index];
                p.midi.clear();
                p.midi.addEvent (juce::MidiMessage::controllerEvent (1, learnt == 0 ? 120 : index, 5), 0);
            }

            {
                const CountAllocations counter;
                p.renderBlock();
                allocations += counter.count();
                waits += counter.lockWaits();
                otherLocks += counter.otherLocks();
            }

            if (learnt >= 0)
                mapping.learnCommandId = MidiMapping::notLearning;

            if (b % 3 == 0)
                p.messageThreadWork (random, b / 3, true);
        }

        EXPECT_EQ (allocations, 0);
        EXPECT_EQ (waits, 0);
        EXPECT_EQ (otherLocks, 0);
        EXPECT_GT (p.hostEvents, 3000);
        EXPECT_GT (p.deviceEvents, 3000);

        // The audio thread's notifications arrived: ping-pong turns, re-dice, controllers and the
        // fast presets they asked for.
        zt::drainMessages();
        EXPECT_GT (p.arrived ("motion:2"), 0);
        EXPECT_GT (p.arrived ("pattern"), 0);
        EXPECT_FALSE (zt::only (p.managerRecorder->events, "loadedPreset:").empty());
        EXPECT_FALSE (zt::only (p.managerRecorder->events, "selected:").empty());
        EXPECT_FALSE (zt::only (p.managerRecorder->events, "lockMode:").empty());
    }
}

// A real audio thread. While the message thread leaves the riffs alone the audio thread never
// waits; while it edits, undoes and loads presets and states at the same time the audio thread may
// wait for a riff or the callback lock the message thread holds (how long is the lock-hold
// benchmark's business), but it still allocates nothing and takes no other lock.
TEST (AudioThread, EveryPlaybackAllocatesNothingWhileTheMessageThreadWorks)
{
    for (auto type : forms)
    {
        SCOPED_TRACE ((int) type);
        zt::ScopedUserFolder userFolder;
        Playback p (type);

        struct Counts
        {
            int blocks = 0, allocations = 0, waits = 0, otherLocks = 0;
        };
        Counts steady, busy;
        std::atomic<int> phase { 0 }; // 0 steady, 1 busy, 2 done

        std::thread audio ([&] {
            std::mt19937 random (3);

            // An allocation ends the run at once: a regression fails the test instead of
            // filling the message queue.
            const auto run = [&] (Counts& counts, auto keepGoing) {
                while (keepGoing() && counts.allocations == 0)
                {
                    p.prepareInput (random);
                    const CountAllocations counter;
                    p.renderBlock();
                    counts.allocations += counter.count();
                    counts.waits += counter.lockWaits();
                    counts.otherLocks += counter.otherLocks();
                    ++counts.blocks;
                }
            };

            run (steady, [&] { return steady.blocks < 2000; });
            phase = 1;
            run (busy, [&] { return (phase.load() == 1 && busy.blocks < 100000) || busy.blocks < 200; });
        });

        while (phase.load() == 0)
            std::this_thread::yield();

        std::mt19937 random (5);

        for (int step = 0; step < 400; ++step)
            p.messageThreadWork (random, step, false);

        phase = 2;
        audio.join();
        zt::drainMessages();

        EXPECT_EQ (steady.allocations, 0);
        EXPECT_EQ (steady.waits, 0);
        EXPECT_EQ (steady.otherLocks, 0);
        EXPECT_EQ (busy.allocations, 0);
        EXPECT_EQ (busy.otherLocks, 0);
        EXPECT_GT (p.hostEvents, 2000);
        EXPECT_GT (p.arrived ("pattern"), 0);

        std::cout << "[  AUDIO   ] " << steady.blocks << " blocks alone, " << busy.blocks
                  << " blocks beside the message thread with " << busy.waits << " lock waits" << std::endl;
    }
}

// The lock-wait count above proves something only if a wait is seen when there is one.
TEST (AudioThread, ALockHeldByAnotherThreadCountsAsAWait)
{
    if (! CountAllocations::countsLockWaits())
        GTEST_SKIP() << "this build's sanitizer owns the mutex functions";

    juce::CriticalSection lock;
    juce::WaitableEvent held, release;

    std::thread other ([&] {
        const juce::ScopedLock sl (lock);
        held.signal();
        release.wait (10000);
    });

    held.wait (10000);
    std::thread releaser ([&] { juce::Thread::sleep (50); release.signal(); });

    {
        const CountAllocations counter;
        {
            const juce::ScopedLock sl (lock);
        }
        EXPECT_EQ (counter.lockWaits(), 1);
    }

    other.join();
    releaser.join();

    const CountAllocations counter;
    {
        const juce::ScopedLock sl (lock);
    }
    EXPECT_EQ (counter.lockWaits(), 0);
}

// And the other-lock count only if a lock outside the allowed ones is seen.
TEST (AudioThread, ALockOutsideTheAllowedOnesIsCounted)
{
    if (! CountAllocations::countsLockWaits())
        GTEST_SKIP() << "this build's sanitizer owns the mutex functions";

    juce::CriticalSection allowed, other;
    CountAllocations::allowLocks ({ &allowed });

    {
        const CountAllocations counter;
        {
            const juce::ScopedLock sl (allowed);
        }
        EXPECT_EQ (counter.otherLocks(), 0);
        {
            const juce::ScopedLock sl (other);
        }
        EXPECT_EQ (counter.otherLocks(), 1);

        // Posting a message takes the message queue's lock.
        juce::MessageManager::callAsync ([] {});
        EXPECT_GT (counter.otherLocks(), 1);
    }

    CountAllocations::allowLocks ({});
    zt::drainMessages();
}
