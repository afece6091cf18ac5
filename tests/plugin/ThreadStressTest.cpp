/*
 * Stresses the processor across threads. The first test runs an audio thread that sends random
 * controller events to mapped commands through processBlock, under the callback lock. Meanwhile
 * this thread, acting as the message thread, runs random edits, undos, preset and scale storage,
 * MIDI routing, state saves and loads, and exports until a deadline. Afterwards it checks each
 * block's MIDI output and the model's invariants, and it checks that every saved state reloads
 * into a fresh Processor with its sequencer shapes. The counters blocks and blocksAtLastDelivery
 * keep the audio thread within 400 blocks of the last message drain. The second test races riff
 * selection between the two threads in lockstep rounds.
 */
#include "Invariants.h"
#include "Recorders.h"
#include "TestPlayHead.h"
#include <gtest/gtest.h>
#include <iostream>
#include <mutex>
#include <random>
#include <thread>

using namespace zarvel;

// The audio thread plays with mapped controllers while the message thread edits, undoes, saves and
// loads presets and states, stores user scales and reroutes the riffs, for a bounded time
// (ZARVEL_STRESS_SECONDS, 2 by default). Meant to be run under ThreadSanitizer as well: the test
// itself only proves that nothing breaks and that every state saved on the way loads back whole.
namespace
{
double stressSeconds()
{
    // An unset variable gives "2". A non-numeric or non-positive value parses to zero or below and
    // also falls back to 2 seconds.
    const auto seconds = juce::SystemStats::getEnvironmentVariable ("ZARVEL_STRESS_SECONDS", "2").getDoubleValue();
    return seconds > 0.0 ? seconds : 2.0;
}

// Controllers 0.. drive these commands: dice, locks and ranges, loop, steps, scale type, riff
// selection and all mode, and the first fast presets.
constexpr u8 stressCommands[] = { 0, 1, 2, 9, 20, 24, 37, 38, 41, 42, 56, 72, 74, 77, 79, 80, 81, 82, 100, 101, 102, 103 };

struct Random
{
    explicit Random (unsigned seed)
        : rng (seed)
    {}
    // below returns 0 for n of 1 or less, so callers can pass an empty size without dividing by
    // zero; between is inclusive, so between (1, 57) spans 57 values.
    int below (int n) { return n <= 1 ? 0 : (int) (rng() % (unsigned) n); }
    int between (int low, int high) { return low + below (high - low + 1); }
    std::mt19937 rng;
};
}

TEST (ThreadStress, AudioThreadPlaysWhileTheMessageThreadEditsAndStores)
{
    zt::ScopedUserFolder folder;
    zt::TestPlayHead host;
    host.bpm = 140.0;
    auto processor = std::make_unique<Processor>();
    processor->setPlayHead (&host);
    processor->setRateAndBufferSizeDetails (48000.0, 256);
    processor->prepareToPlay (48000.0, 256);

    auto& manager = processor->manager;
    auto& undo = manager.undoManager;
    auto& midi = manager.midiManager;

    // CC number i is mapped to stressCommands[i], so any random CC below the array's size, as
    // drawn at 532, reaches a mapped command.
    for (size_t i = 0; i < std::size (stressCommands); ++i)
        midi.mapping.setCCForCommandId (stressCommands[i], (u8) i);

    // Fills fast-preset slots 0 to 3 before the audio thread starts, so controller-driven
    // fast-preset loads find saved presets.
    for (u8 slot = 0; slot < 4; ++slot)
        manager.saveFastPreset (slot);

    // Listeners read values at delivery, under the riffs' locks, while the audio thread writes them.
    std::vector<std::unique_ptr<zt::RiffRecorder>> recorders;
    for (auto& riff : manager.sequencers)
        recorders.push_back (std::make_unique<zt::RiffRecorder> (*riff));

    // stop ends the audio loop; blocks counts rendered blocks; blocksAtLastDelivery holds the
    // block count taken just before the last message drain.
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 }, blocksAtLastDelivery { 0 };
    // The audio thread writes firstBadBlock and the main thread reads it after the join, so the
    // mutex guards it.
    std::mutex badMutex;
    std::string firstBadBlock;

    std::thread audio ([&] {
        // Fixed seeds make each thread's choices repeatable, though the interleaving between the
        // threads is not.
        Random r (11);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer events;

        while (! stop.load())
        {
            events.clear();

            // Adds 0 to 3 events per block, counting e down from below (4).
            for (int e = r.below (4); --e >= 0;)
            {
                const int edges[] = { 0, 40, 64, 100, 127, 127 };
                // One value in three is uniform over 0 to 127; otherwise an edge value is picked,
                // with 127 listed twice so it comes up twice as often.
                const int value = r.below (3) == 0 ? r.below (128) : edges[r.below (6)];
                events.addEvent (juce::MidiMessage::controllerEvent (1, r.below ((int) std::size (stressCommands)), value), r.below (256));
            }

            {
                // The host's wrapper holds the callback lock around every block.
                const juce::ScopedLock sl (processor->getCallbackLock());
                processor->processBlock (buffer, events);
            }

            // Advances the play head by one block, so the transport moves.
            host.time += 256;
            // events now holds what processBlock left in it, checked against the 256-sample block
            // length.
            const auto bad = zt::midiViolations (events, 256);

            if (! bad.empty())
            {
                const std::lock_guard<std::mutex> guard (badMutex);
                // Only the first violation's text is kept.
                if (firstBadBlock.empty())
                    firstBadBlock = bad.text();
            }

            ++blocks;
            std::this_thread::sleep_for (std::chrono::microseconds (500));

            // A few times faster than real time, and never far ahead of the message thread's
            // deliveries, as with a host.
            while (! stop.load() && blocks.load() - blocksAtLastDelivery.load() > 400)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    Random r (22);
    std::vector<juce::MemoryBlock> states;
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 1000.0 * stressSeconds();
    const auto exportFile = folder.root.getChildFile ("stress.mid");

    // One time in three it picks an existing user scale's id, if any exist; otherwise it picks an
    // id from 1 to 57.
    const auto anyScaleId = [&] {
        const auto user = UserScales::getInstance().getScales();
        return r.below (3) == 0 && ! user.empty() ? user[(size_t) r.below ((int) user.size())].id : (u16) r.between (1, 57);
    };

    int op = 0;

    for (; juce::Time::getMillisecondCounterHiRes() < deadline; ++op)
    {
        auto& riff = *manager.sequencers[(size_t) r.below (4)];

        // Sixteen branches: cases 0 to 3 give edits a quarter of the operations, and 15 falls to
        // the drain in default.
        switch (r.below (16))
        {
            case 0:
            case 1:
            case 2:
            case 3:
            {
                // Each edit is its own undoable action, so each undo in case 4 reverts one edit.
                undo.startUndoableAction();

                switch (r.below (10))
                {
                    case 0:
                    {
                        Step s;
                        s.initialized = 1;
                        s.pitch = r.between (30, 100);
                        s.density = (u8) r.between (1, 8);
                        riff.setStep ((u8) r.below (64), s);
                        break;
                    }
                    case 1: riff.setStepsCount ((u8) r.between (1, 64)); break;
                    case 2: riff.setRange ({ (u8) r.between (0, 20), (u8) r.between (20, 63) }); break;
                    case 3: riff.transpose ((i8) r.between (-12, 12)); break;
                    case 4: riff.setKey ((u8) r.below (12)); break;
                    case 5: riff.getScale().setType (anyScaleId()); break;
                    case 6: riff.randomizeAll(); break;
                    case 7: riff.setMotion ((Motion) r.below (3)); break;
                    case 8: riff.setOctaveState ((u8) r.below (5), true); break;
                    default: riff.getDice().setPitch ({ r.between (0, 60), r.between (60, 127) }); break;
                }

                undo.endUndoableAction();
                break;
            }

            case 4: undo.undo(); break;
            case 5: manager.savePreset ("Stress " + juce::String (r.below (6))); break;
            case 6: manager.loadPreset ("Stress " + juce::String (r.below (6))); break;
            case 7: manager.saveFastPreset ((u8) r.below (16)); break;

            case 8:
                if (r.below (2) == 0)
                    manager.removePreset ("Stress " + juce::String (r.below (6)));
                else
                    manager.setAssignedFastPresetForPreset (r.below (juce::jmax (1, manager.getNumPresets())), r.between (-1, 15));
                break;

            case 9:
            {
                const auto user = UserScales::getInstance().getScales();

                // Always adds while fewer than six user scales exist; after that it adds or
                // removes with equal odds.
                if (user.size() < 6 || r.below (2) == 0)
                    manager.saveUserScale ("Scale " + juce::String (op));
                else
                    manager.removeUserScale (user[(size_t) r.below ((int) user.size())].id);
                break;
            }

            case 10:
                midi.setPluginMidiOutputRiff ((u8) r.below (5));
                midi.setOutputConnectionChannel ((u8) r.below (4), (u8) r.between (1, 16));
                midi.inputChannel = (u8) (r.below (3) == 0 ? r.between (1, 16) : 0);
                break;

            case 11:
            {
                juce::MemoryBlock blob;
                processor->getStateInformation (blob);

                // Keeps at most 40 states, replacing a random one once full, so the final reload
                // loop stays bounded.
                if (states.size() < 40)
                    states.push_back (blob);
                else
                    states[(size_t) r.below ((int) states.size())] = blob;
                break;
            }

            case 12:
                if (! states.empty())
                {
                    const auto& blob = states[(size_t) r.below ((int) states.size())];
                    // Restores a state while the audio thread keeps rendering.
                    processor->setStateInformation (blob.getData(), (int) blob.getSize());
                }
                break;

            case 13:
                manager.setSelectedRiff ((u8) r.below (4));
                manager.setAllMode (r.below (4) == 0);
                break;

            case 14:
                EXPECT_TRUE (manager.exportToMidiFile (exportFile));
                break;

            default:
            {
                // Everything the blocks so far posted is delivered (fast-preset loads included).
                const int before = blocks.load();
                zt::drainMessages();
                blocksAtLastDelivery = before;

                for (auto& recorder : recorders)
                    recorder->events.clear();
                break;
            }
        }
    }

    stop = true;
    audio.join();
    // After the join, delivers what the last blocks posted before the final checks.
    zt::drainMessages();

    std::cout << "[  STRESS  ] " << blocks.load() << " audio blocks, " << op << " message-thread operations, "
              << states.size() << " states kept" << std::endl;
    EXPECT_GT (blocks.load(), 100) << "the audio thread hardly ran";
    EXPECT_EQ (firstBadBlock, "");

    const auto now = zt::modelViolations (*processor);
    EXPECT_TRUE (now.empty()) << now.text();

    // Every state saved along the way loads back into a new instance with its invariants, its
    // riffs' shapes as saved.
    recorders.clear();
    processor->setPlayHead (nullptr);
    processor.reset();
    zt::drainMessages();

    ASSERT_FALSE (states.empty());

    for (const auto& blob : states)
    {
        Processor restored;
        restored.setStateInformation (blob.getData(), (int) blob.getSize());
        const auto bad = zt::modelViolations (restored);
        EXPECT_TRUE (bad.empty()) << bad.text();

        // The state blob is JUCE's binary XML; it is parsed here to compare each Sequencer child's
        // attributes with the restored riff.
        const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
        ASSERT_NE (xml, nullptr);

        for (int i = 0; i < 4; ++i)
        {
            const auto* e = xml->getChildByName ("Sequencer" + juce::String (i));
            ASSERT_NE (e, nullptr);
            auto& riff = *restored.manager.sequencers[(size_t) i];
            EXPECT_EQ (riff.getStepsCount(), e->getIntAttribute ("steps-count"));
            EXPECT_EQ (riff.getRange().start, e->getChildByName ("Range")->getIntAttribute ("start"));
            EXPECT_EQ (riff.getRange().end, e->getChildByName ("Range")->getIntAttribute ("end"));
            EXPECT_EQ (riff.getScale().getKey(), e->getChildByName ("Scale")->getIntAttribute ("key"));
        }

        zt::drainMessages();
    }

    // User scales live in a process-wide singleton, so they are cleared for later tests.
    UserScales::getInstance().setScales ({});
}

TEST (ThreadStress, SelectionAndEditTargetsAgreeAfterChangesFromBothThreads)
{
    // A controller selects a riff on the audio thread at the moment the editor selects another on
    // the message thread: whichever selection wins, the edit targets must be the ones it names.
    zt::ScopedUserFolder folder;
    Processor processor;
    auto& manager = processor.manager;
    constexpr int rounds = 3000;
    // audioRound is the round the audio thread may start, and audioDone is the last round it
    // finished; -1 means none.
    std::atomic<int> audioRound { -1 }, audioDone { -1 };

    std::thread audio ([&] {
        for (int round = 0; round < rounds; ++round)
        {
            while (audioRound.load() < round)
                std::this_thread::yield();

            {
                const juce::ScopedLock sl (processor.getCallbackLock());
                // Round 0 sends controller 1 here while the message thread selects riff 2; both
                // then advance by one each round.
                processor.commands.controllerValueChanged ((u8) (1 + round % 4), 127);
            }

            audioDone = round;
        }
    });

    int mismatches = 0;

    for (int round = 0; round < rounds; ++round)
    {
        // Releases the audio thread and selects at once, so the two selections race.
        audioRound = round;
        manager.setSelectedRiff ((u8) ((round + 2) % 4));

        // Waits for the audio side of this round, so both changes are done before checking.
        while (audioDone.load() < round)
            std::this_thread::yield();

        // Reads the selection once, so all four riffs are compared against one value.
        const auto selection = manager.selectedRiff.load();

        for (int k = 0; k < 4; ++k)
            if (manager.sequencers[(size_t) k]->isEditTarget() != (manager.allMode.load() || k == selection))
                ++mismatches;

        // Drains every 256 rounds, so posted messages do not pile up.
        if (round % 256 == 255)
            zt::drainMessages();
    }

    audio.join();
    EXPECT_EQ (mismatches, 0);
    zt::drainMessages();
}
