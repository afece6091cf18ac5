/*
 * Checks that the message thread's operations on a Processor neither allocate while holding a lock
 * the audio thread takes nor let an audio block see a half-applied load or undo. The fixture
 * builds a processor over quiet MIDI devices, varies all four riffs and gives each one a device.
 * It then counts the allocations made while any of ten locks is held around a given operation. The
 * first test runs a table of operations through that counter and shows that the counter does see a
 * post made under a riff lock. The second test races a thread that reads step counts under the
 * callback lock against repeated loads and undos.
 */
#include "AllocationCounter.h"
#include "FakeMidiDevices.h"
#include "RiffSupport.h"
#include "TestSupport.h"
#include "Processor.h"
#include "UserScales.h"
#include <gtest/gtest.h>
#include <functional>
#include <thread>

using namespace zarvel;

// The message thread's operations hold the locks the audio thread takes (callback, riff, dice,
// MIDI output) only to copy or swap: they allocate nothing under them (no notification posted,
// no XML, no sequence built), and a load or an undo lands in one hold, so no block plays part of it.
namespace
{
struct MessageThreadLocks : ::testing::Test
{
    MessageThreadLocks()
    {
        processor = std::make_unique<Processor> (std::make_unique<zt::QuietMidiDevices>());
        processor->setRateAndBufferSizeDetails (48000.0, 256);
        // The processor is prepared at 48 kHz with 256-sample blocks before any riff is varied or
        // any operation runs.
        processor->prepareToPlay (48000.0, 256);

        for (u8 r = 0; r < 4; ++r)
        {
            // Riff r gets seed r and variant 0 and is connected to output device r + 1, so every
            // riff starts with an open device for the device and channel operations to change.
            zt::varyEverything (riff (r), r, 0);
            midi().setOutputConnectionDevice (r, (u8) (r + 1));
        }

        // Messages posted during setup are delivered here, so their delivery does not fall inside
        // a measured operation.
        zt::drainMessages();
    }

    ~MessageThreadLocks() override
    {
        // The processor is destroyed before the final drain, so anything it posts while shutting
        // down is delivered while the user folder member still exists.
        processor.reset();
        zt::drainMessages();
    }

    Manager& manager() { return processor->manager; }
    MidiManager& midi() { return manager().midiManager; }
    Riff& riff (int r) { return *manager().sequencers[(size_t) r]; }

    void varyAll (int variant)
    {
        // Riff r gets variant + r, so two calls with different variants change every riff.
        for (int r = 0; r < 4; ++r)
            zt::varyEverything (riff (r), r, variant + r);
    }

    juce::MemoryBlock state()
    {
        juce::MemoryBlock blob;
        processor->getStateInformation (blob);
        return blob;
    }

    void load (const juce::MemoryBlock& blob)
    {
        processor->setStateInformation (blob.getData(), (int) blob.getSize());
    }

    /** The allocations op makes while it holds a lock the audio thread takes. */
    int allocationsUnderAudioLocks (const std::function<void()>& op)
    {
        auto& riffs = manager().sequencers;
        // The counter watches ten locks: the callback lock, the MIDI output lock, and each riff's
        // own lock and dice lock.
        const zt::CountAllocationsUnderLocks counter {
            &processor->getCallbackLock(), &midi().outputLock,
            &riffs[0]->getLock(), &riffs[1]->getLock(), &riffs[2]->getLock(), &riffs[3]->getLock(),
            &riffs[0]->getDice().getLock(), &riffs[1]->getDice().getLock(), &riffs[2]->getDice().getLock(), &riffs[3]->getDice().getLock()
        };

        // The counter's scope covers only op, so allocations in the surrounding fixture code are
        // not counted.
        op();
        return counter.count();
    }

    // Declared before processor, so it is constructed first and destroyed last.
    zt::ScopedUserFolder user;
    std::unique_ptr<Processor> processor;
};
}

TEST_F (MessageThreadLocks, OperationsAllocateNothingUnderTheAudioThreadsLocks)
{
    // Skipped where the counter cannot tell which thread owns a lock.
    if (! zt::CountAllocationsUnderLocks::available())
        GTEST_SKIP() << "a lock's owner cannot be read here";

    // Two states (and presets) that differ in every riff field, the mapping, routing and channels.
    std::array<juce::MemoryBlock, 2> states;

    for (int s = 0; s < 2; ++s)
    {
        varyAll (s);

        // CC cc maps command (cc + s) % 80, so state 1 shifts every mapping by one: for example,
        // in state 1, CC 79 maps command 0.
        for (u8 cc = 0; cc < 100; ++cc)
            midi().mapping.setCCForCommandId ((u8) ((cc + s) % 80), cc);

        for (u8 r = 0; r < 4; ++r)
            midi().setOutputConnectionChannel (r, (u8) (r + 5 * s + 1));

        midi().setPluginMidiOutputRiff ((u8) (s == 0 ? 4 : 1));
        states[(size_t) s] = state();
        manager().savePreset (s == 0 ? "A" : "B");
    }

    // Each child CCn maps command n, which gives loadFromXml a full mapping to replace the current
    // one.
    juce::XmlElement mapping ("Mapping");
    for (int cc = 0; cc < 64; ++cc)
        mapping.createNewChildElement ("CC" + juce::String (cc))->setAttribute ("cId", cc);

    const auto file = user.folder().getChildFile ("export.mid");
    auto& undo = manager().undoManager;
    auto& edited = riff (1);

    const struct
    {
        const char* name;
        std::function<void()> op;
    } operations[] {
        { "undo", [&] { undo.startUndoableAction(); varyAll (1); undo.endUndoableAction(); undo.undo(); } },
        { "preset load", [&] { manager().loadPreset ("A"); manager().loadPreset ("B"); } },
        { "state load", [&] { load (states[0]); load (states[1]); } },
        { "export one", [&] { manager().setAllMode (false); EXPECT_TRUE (manager().exportToMidiFile (file)); } },
        { "export all", [&] { manager().setAllMode (true); EXPECT_TRUE (manager().exportToMidiFile (file)); } },
        { "user scale save", [&] { manager().saveUserScale ("Mine"); } },
        { "user scale delete", [&] { manager().removeUserScale (UserScales::getInstance().getScales().back().id); } },
        { "mapping", [&] { midi().mapping.setCCForCommandId (3, 7); midi().mapping.removeMappingForCommandId (3);
                           midi().mapping.removeMappingForCC (9); midi().mapping.loadFromXml (&mapping); midi().mapping.clear(); } },
        { "routing and channels", [&] { for (auto& r : manager().sequencers) zt::play (*r).noteOn = true;
                                        midi().setPluginMidiOutputRiff (2); midi().setPluginMidiOutputRiff (4);
                                        midi().setOutputConnectionChannel (0, 9); } },
        { "devices", [&] { midi().setOutputConnectionDevice (0, 0); midi().setOutputConnectionDevice (0, 3); } },
        { "dice", [&] { edited.randomizeAll(); } },
        { "edits", [&] { edited.setStep (3, zt::note (40)); edited.setStepsCount (20); edited.setRange ({ 1, 12 });
                         edited.setKey (4); edited.setOctaveState (1, true); edited.setPitchForAllSteps (50);
                         edited.resetAllDensitySteps(); edited.getDice().setActiveNotes (3); edited.copyFromOther (&riff (2));
                         manager().setSelectedRiff (3); manager().setAllMode (false); } },
    };

    for (auto& operation : operations)
    {
        // Each operation is measured alone and named in any failure, and its posted messages are
        // drained before the next operation is measured.
        EXPECT_EQ (allocationsUnderAudioLocks (operation.op), 0) << operation.name;
        zt::drainMessages();
    }

    // The count is not blind: a post under the riff lock is seen.
    EXPECT_GT (allocationsUnderAudioLocks ([&] { const juce::ScopedLock sl (edited.getLock()); edited.setTie (! edited.isTieOn()); }), 0);
}

TEST_F (MessageThreadLocks, NoBlockSeesPartOfALoadOrAnUndo)
{
    // Every riff of A has 48 steps, every riff of B 64: a block that found both counts would play
    // half a load or half an undo.
    std::array<juce::MemoryBlock, 2> states;

    for (int s = 0; s < 2; ++s)
    {
        for (int r = 0; r < 4; ++r)
            zt::varyEverything (riff (r), r, s);

        states[(size_t) s] = state();
        manager().savePreset (s == 0 ? "A" : "B");
    }

    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 }, mixed { 0 };

    // Plays the audio thread's part: under the callback lock it reads each riff's step count and
    // counts the block as mixed if any count differs from riff 0's.
    std::thread audio ([&] {
        while (! done)
        {
            {
                const juce::ScopedLock sl (processor->getCallbackLock());
                const auto first = riff (0).getStepsCount();

                for (int r = 1; r < 4; ++r)
                    if (riff (r).getStepsCount() != first)
                        ++mixed;

                ++blocks;
            }

            // Yielding lets the message thread take the callback lock between blocks.
            std::this_thread::yield();
        }
    });

    auto& undo = manager().undoManager;

    // Each round loads state A or B, then loads the other preset inside an undoable action and
    // undoes it, so every round should end on the state it loaded.
    for (int i = 0; i < 60; ++i)
    {
        const int s = i % 2;
        load (states[(size_t) s]);

        undo.startUndoableAction();
        manager().loadPreset (s == 0 ? "B" : "A");
        undo.endUndoableAction();
        undo.undo();

        zt::drainMessages();
    }

    done = true;
    audio.join();

    // At least one block must have run, or a mixed count of zero would prove nothing.
    EXPECT_GT (blocks.load(), 0);
    EXPECT_EQ (mixed.load(), 0);
    // The last round (i = 59, s = 1) loads B, loads preset A and undoes back to B, so riff 3 ends
    // with B's 64 steps.
    EXPECT_EQ (riff (3).getStepsCount(), 64);
}
