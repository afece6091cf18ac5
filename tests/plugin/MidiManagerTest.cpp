/*
 * Exercises MidiManager over four riffs, a callback lock and fake MIDI devices that log every
 * open, start, stop, close, send and refusal. ManagerRecorder listens to both the manager and its
 * mapping, and it records each notification as a short string once posted messages have been
 * drained. pending() turns the MIDI the manager queues for the host into byte strings with their
 * sample positions. The tests drive routing, device and channel changes, keyboard mode, polling,
 * state loading and destruction, then compare the device log, the host queue and the
 * notifications. The last two tests use the system's own devices.
 */
#include "FakeMidiDevices.h"
#include "Recorders.h"
#include "MidiManager.h"
#include "StderrCapture.h"
#include <gtest/gtest.h>
#include <future>

using namespace zarvel;

namespace
{
using E = zt::Events;

// The name comes first and the identifier second, and tests compare connections against these
// whole values.
juce::MidiDeviceInfo device (const char* name, const char* id) { return { name, id }; }

struct ManagerRecorder : MidiManager::Listener, MidiMapping::Listener
{
    explicit ManagerRecorder (MidiManager& m)
        : manager (m)
    {
        manager.addListener (this);
        manager.mapping.addListener (this);
    }

    ~ManagerRecorder() override
    {
        manager.removeListener (this);
        manager.mapping.removeListener (this);
    }

    E take()
    {
        // Draining first delivers notifications that are still queued, so they are recorded before
        // the list is returned and cleared.
        zt::drainMessages();
        auto result = events;
        events.clear();
        return result;
    }

    void midiInputsUpdated() override { events.push_back ("inputs"); }
    void midiOutputsUpdated() override { events.push_back ("outputs"); }
    void midiConnectionsUpdated() override { events.push_back ("connections"); }
    void midiKeyboardModeChanged (bool on) override { events.push_back ("keyboard:" + std::to_string (on)); }
    void midiMappingUpdated (u8 id) override { events.push_back ("mapping:" + std::to_string (id)); }
    void midiMapUpdated() override { events.push_back ("map"); }

    MidiManager& manager;
    E events;
};

/** A MIDI manager over four riffs and three fake output devices, two of them named alike. */
struct MidiManagerSetup : ::testing::Test
{
    MidiManagerSetup()
    {
        for (u8 i = 0; i < 4; ++i)
            riffs[i] = std::make_unique<Riff> (playhead, i);

        auto fake = std::make_unique<zt::FakeMidiDevices>();
        fake->inputs = { device ("Keys", "k1") };
        fake->outputs = { device ("Synth A", "a1"), device ("Synth B", "b1"), device ("Synth A", "a2") };
        // A raw pointer is kept before ownership moves into the manager, so tests can still change
        // the device lists and the refused set.
        devices = fake.get();
        // The log is shared, so it outlives the fake devices and still holds what the manager's
        // destruction did.
        log = fake->log;
        manager = std::make_unique<MidiManager> (&riffs, callbackLock, std::move (fake));
        rec = std::make_unique<ManagerRecorder> (*manager);
    }

    ~MidiManagerSetup() override
    {
        // The recorder goes first because its destructor unregisters from the manager.
        rec.reset();
        manager.reset();
    }

    /** Makes riff sound note on its connection's channel, as its clock would. */
    void sound (int riff, int note)
    {
        zt::play (*riffs[(size_t) riff]).noteOn = true;
        // The riff's play state is set directly: noteOn marks it sounding, and lastNoteOn carries
        // the note on the channel the manager currently gives that riff.
        zt::play (*riffs[(size_t) riff]).lastNoteOn = juce::MidiMessage::noteOn (manager->getOutputChannel (riff), note, 0.8f);
    }

    E pending()
    {
        juce::MidiBuffer host;
        // Each call takes what has been queued, and the routing test calls it only to empty the
        // queue before a case.
        manager->takePendingHostMidi (host);
        E out;
        for (const auto meta : host)
            out.push_back (zt::bytes (meta.getMessage()) + "@" + std::to_string (meta.samplePosition));
        return out;
    }

    Playhead playhead;
    RiffArray riffs;
    juce::CriticalSection callbackLock;
    zt::FakeMidiDevices* devices = nullptr;
    std::shared_ptr<zt::MidiDeviceLog> log;
    std::unique_ptr<MidiManager> manager;
    std::unique_ptr<ManagerRecorder> rec;
};
}

TEST_F (MidiManagerSetup, StartsWithTheScannedDevicesAndChannelsOneToFour)
{
    EXPECT_EQ (manager->midiInputs.size(), 1);
    EXPECT_EQ (manager->midiOutputs.size(), 3);

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (manager->getOutputChannel (i), i + 1);
        EXPECT_TRUE (manager->getConnectionDevice (i).identifier.isEmpty());
    }

    EXPECT_EQ (manager->pluginMidiOutputRiff.load(), 4);
    EXPECT_EQ (manager->inputChannel.load(), 0);
    EXPECT_EQ (manager->mapping.learnCommandId.load(), 255);
    // Construction opens no device, sends nothing and posts nothing.
    EXPECT_TRUE (log->take().empty());
    EXPECT_TRUE (rec->take().empty());
}

TEST_F (MidiManagerSetup, RoutingQueuesNoteOffsForTheRiffsThatStopReachingTheHost)
{
    struct Case
    {
        u8 from, to;
        E expected;
    };

    // Riffs 0, 2 and 3 sound, on channels 1, 3 and 4.
    const Case cases[] = {
        { 4, 2, { "80 3c 00@0", "83 3f 00@0" } },
        { 2, 4, {} },
        { 2, 1, { "82 3e 00@0" } },
        { 4, 4, {} },
        { 0, 0, {} },
        { 4, 9, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.from) + " to " + std::to_string (c.to));
        // Each case starts from its own routing and an empty queue before the three riffs sound.
        manager->setPluginMidiOutputRiff (c.from);
        pending();
        sound (0, 60);
        sound (2, 62);
        sound (3, 63);

        // Going from 4 to 2 ends the notes of riffs 0 and 3 on channels 1 and 4 while riff 2 keeps
        // reaching the host; going from 2 to 1 ends only riff 2's note; a change to 4, to the same
        // value or to 9 queues nothing.
        manager->setPluginMidiOutputRiff (c.to);
        EXPECT_EQ (pending(), c.expected);
        // 9 is above 4 and is ignored, so the routing keeps the case's starting value.
        EXPECT_EQ (manager->pluginMidiOutputRiff.load(), c.to <= 4 ? c.to : c.from);
        EXPECT_TRUE (riffs[0]->isSounding() && riffs[2]->isSounding() && riffs[3]->isSounding()) << "the riffs still end their own notes";
    }

    EXPECT_TRUE (log->take().empty());
    EXPECT_TRUE (rec->take().empty());
}

TEST_F (MidiManagerSetup, SettingTheSameRoutingTakesNoLock)
{
    manager->setPluginMidiOutputRiff (2);
    const juce::ScopedLock held (manager->outputLock);
    // The output lock is held on this thread, so the call on another thread can return within five
    // seconds only if it does not take that lock.
    auto done = std::async (std::launch::async, [this] { manager->setPluginMidiOutputRiff (2); });
    EXPECT_EQ (done.wait_for (std::chrono::seconds (5)), std::future_status::ready);
}

TEST_F (MidiManagerSetup, ChangingADeviceEndsTheNoteOnTheOldOneAndOpensTheNewByIdentifier)
{
    // Device numbers count from 1 into the output list, so 3 picks the second "Synth A",
    // identifier a2.
    manager->setOutputConnectionDevice (0, 3);
    EXPECT_EQ (log->take(), (E { "open a2", "start a2" }));
    EXPECT_EQ (manager->getConnectionDevice (0), device ("Synth A", "a2"));

    // Nothing sounds: the device is changed without a note-off.
    manager->setOutputConnectionDevice (0, 2);
    EXPECT_EQ (log->take(), (E { "stop a2", "close a2", "open b1", "start b1" }));

    sound (0, 60);
    manager->setOutputConnectionDevice (0, 1);
    // With a note sounding, its note-off goes to the old device before that device stops and
    // closes.
    EXPECT_EQ (log->take(), (E { "now b1: 80 3c 00", "stop b1", "close b1", "open a1", "start a1" }));
    EXPECT_EQ (manager->getConnectionDevice (0), device ("Synth A", "a1"));
    EXPECT_TRUE (riffs[0]->isSounding()) << "the note still sounds on the host";

    struct Case
    {
        u8 device;
        E expected;
    };

    // 0, a number beyond the list and a device that does not open all leave no device.
    for (auto& c : { Case { 0, { "now a1: 80 3c 00", "stop a1", "close a1" } },
                     Case { 4, { "now a1: 80 3c 00", "stop a1", "close a1" } },
                     Case { 200, { "now a1: 80 3c 00", "stop a1", "close a1" } },
                     Case { 2, { "now a1: 80 3c 00", "stop a1", "close a1", "refuse b1" } } })
    {
        SCOPED_TRACE (c.device);
        manager->setOutputConnectionDevice (0, 1);
        log->take();
        // b1 refuses to open only during this call, so the last case logs the refusal and leaves
        // the connection empty.
        devices->refused = { "b1" };
        manager->setOutputConnectionDevice (0, c.device);
        devices->refused.clear();
        EXPECT_EQ (log->take(), c.expected);
        EXPECT_TRUE (manager->getConnectionDevice (0).identifier.isEmpty());

        // With no device, nothing is sent anywhere.
        manager->sendMessageNow (0, juce::MidiMessage::allNotesOff (1));
        EXPECT_TRUE (log->take().empty());
    }

    // Riff 9 has no connection, so nothing opens or closes.
    manager->setOutputConnectionDevice (9, 1);
    EXPECT_TRUE (log->take().empty());
    EXPECT_TRUE (rec->take().empty()) << "device changes post nothing";
}

TEST_F (MidiManagerSetup, BlocksGoToTheRiffsDeviceAtTheHostsRate)
{
    manager->setOutputConnectionDevice (1, 2);
    log->take();

    juce::MidiBuffer block;
    block.addEvent (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100), 7);
    manager->sendBlock (1, block, 48000.0);
    manager->sendBlock (0, block, 48000.0);
    manager->sendBlock (1, {}, 48000.0);
    // Only riff 1's connection has a device, and the empty block is not sent, so the log holds
    // just the first call at the rate given.
    EXPECT_EQ (log->take(), (E { "block b1 at 48000: 91 3c 64@7" }));

    manager->sendMessageNow (1, juce::MidiMessage::allNotesOff (2));
    EXPECT_EQ (log->take(), (E { "now b1: b1 7b 00" }));
}

TEST_F (MidiManagerSetup, ChangingAChannelEndsTheNoteOnTheDeviceAndTheHost)
{
    manager->setOutputConnectionDevice (1, 1);
    log->take();
    sound (1, 64);

    // A sounding riff's note is ended on its device and queued for the host before the channel
    // changes, and the riff then stops sounding.
    manager->setOutputConnectionChannel (1, 9);
    EXPECT_EQ (log->take(), (E { "now a1: 81 40 00" }));
    EXPECT_EQ (pending(), (E { "81 40 00@0" }));
    EXPECT_FALSE (riffs[1]->isSounding());
    EXPECT_EQ (manager->getOutputChannel (1), 9);

    // Nothing sounds: only the channel changes. Out-of-range channels are kept inside 1..16.
    manager->setOutputConnectionChannel (1, 0);
    EXPECT_EQ (manager->getOutputChannel (1), 1);
    manager->setOutputConnectionChannel (1, 40);
    EXPECT_EQ (manager->getOutputChannel (1), 16);
    EXPECT_TRUE (pending().empty());
    EXPECT_TRUE (log->take().empty());
}

TEST_F (MidiManagerSetup, KeyboardModePostsOnlyChanges)
{
    manager->setMidiKeyboardMode (true);
    // Setting the same value again posts nothing.
    manager->setMidiKeyboardMode (true);
    EXPECT_EQ (rec->take(), (E { "keyboard:1" }));

    // Two quick changes deliver the value current at delivery twice.
    manager->setMidiKeyboardMode (false);
    manager->setMidiKeyboardMode (true);
    EXPECT_EQ (rec->take(), (E { "keyboard:1", "keyboard:1" }));
}

TEST_F (MidiManagerSetup, PollingPostsOncePerChangedList)
{
    // Unchanged lists post nothing.
    manager->pollDevices();
    EXPECT_TRUE (rec->take().empty());

    manager->setOutputConnectionDevice (0, 2);
    log->take();

    // Synth B renamed: the outputs change, the inputs do not; the connection is left alone.
    devices->outputs.set (1, device ("Synth B2", "b1"));
    manager->pollDevices();
    // The second poll finds no further change, so only one outputs notification is posted.
    manager->pollDevices();
    EXPECT_EQ (rec->take(), (E { "outputs" }));
    EXPECT_EQ (manager->getMidiOutputs()[1].name, "Synth B2");
    EXPECT_EQ (manager->getConnectionDevice (0), device ("Synth B", "b1"));

    devices->inputs.clear();
    devices->outputs.clear();
    manager->pollDevices();
    EXPECT_EQ (rec->take(), (E { "inputs", "outputs" }));
    EXPECT_EQ (manager->getConnectionDevice (0), device ("Synth B", "b1")) << "a vanished device stays open";
    EXPECT_TRUE (log->take().empty());
}

TEST_F (MidiManagerSetup, LoadingAStateRestoresInputsOutputsAndMapping)
{
    manager->setOutputConnectionDevice (2, 2);
    manager->setOutputConnectionChannel (3, 7);
    log->take();

    // Tag names are matched here without regard to case: both "inputs" and "OUTPUTS" are read.
    auto xml = juce::parseXML (R"(<Midi>
        <inputs channel="5"/>
        <OUTPUTS output-riff="2" output-device0="Synth B" output-device1="Synth A" output-channel1="9"
                 output-device2="Gone" output-channel3="40"/>
        <Mapping><CC7 cId="41"/></Mapping>
    </Midi>)");
    manager->loadFromXml (xml.get());

    EXPECT_EQ (manager->inputChannel.load(), 5);
    EXPECT_EQ (manager->pluginMidiOutputRiff.load(), 2);

    // Two devices are named "Synth A": the later one is connected.
    EXPECT_EQ (manager->getConnectionDevice (0), device ("Synth B", "b1"));
    EXPECT_EQ (manager->getConnectionDevice (1), device ("Synth A", "a2"));
    // Each connection opens its own device, including b1 for riff 0 even though riff 2 already has
    // b1 open.
    EXPECT_EQ (log->take(), (E { "open b1", "start b1", "open a2", "start a2" }));

    // A name no device has leaves the connection as it was.
    EXPECT_EQ (manager->getConnectionDevice (2), device ("Synth B", "b1"));
    EXPECT_TRUE (manager->getConnectionDevice (3).identifier.isEmpty());

    // Missing channels take the riff's number; out-of-range ones are ignored.
    EXPECT_EQ (manager->getOutputChannel (0), 1);
    EXPECT_EQ (manager->getOutputChannel (1), 9);
    EXPECT_EQ (manager->getOutputChannel (2), 3);
    // Riff 3 keeps the 7 set before the load.
    EXPECT_EQ (manager->getOutputChannel (3), 7);

    EXPECT_EQ (manager->mapping.getCommandForCC (7), 41);
    // One load posts inputs, connections and map once each, in that order.
    EXPECT_EQ (rec->take(), (E { "inputs", "connections", "map" }));
}

TEST_F (MidiManagerSetup, LoadingKeepsWhatTheStateLacksOrGetsWrong)
{
    manager->setPluginMidiOutputRiff (1);
    manager->inputChannel = 3;
    manager->mapping.setCCForCommandId (40, 20);
    rec->take();

    // Channel 17 and output riff 9 are out of range and are ignored, and with no Mapping element
    // the mapping stays as it was; inputs and connections are still posted.
    auto xml = juce::parseXML (R"(<Midi><Inputs channel="17"/><Outputs output-riff="9"/></Midi>)");
    manager->loadFromXml (xml.get());
    EXPECT_EQ (manager->inputChannel.load(), 3);
    EXPECT_EQ (manager->pluginMidiOutputRiff.load(), 1);
    EXPECT_EQ (manager->mapping.getCommandForCC (20), 40);
    EXPECT_EQ (rec->take(), (E { "inputs", "connections" }));

    auto empty = juce::parseXML ("<Midi/>");
    manager->loadFromXml (empty.get());
    // An element with no children and a null pointer both change nothing and post nothing.
    manager->loadFromXml (nullptr);
    EXPECT_TRUE (rec->take().empty());
    EXPECT_TRUE (log->take().empty());
}

TEST_F (MidiManagerSetup, DestructionClosesTheOpenOutputs)
{
    manager->setOutputConnectionDevice (0, 1);
    manager->setOutputConnectionDevice (3, 2);
    log->take();
    rec.reset();
    manager.reset();

    auto events = log->take();
    // Sorted, so the check does not depend on which connection closes first.
    std::sort (events.begin(), events.end());
    EXPECT_EQ (events, (E { "close a1", "close b1", "stop a1", "stop b1" }));
}

TEST (SystemMidiDevices, ListWithoutDevicesAndOpenNothingUnknown)
{
    // This machine may have no MIDI system at all: the lists are then empty and nothing opens.
    auto devices = MidiDevices::createSystemDevices();
    // The results are ignored: these calls need only return.
    devices->getAvailableOutputs();
    devices->getAvailableInputs();
    EXPECT_EQ (devices->openOutput ("no such device"), nullptr);
}

TEST (SystemMidiDevices, AScanWhereNoSequencerOpensPrintsNothing)
{
    const auto juceScan = [] { juce::MidiInput::getAvailableDevices(); };

    // Skipped unless a plain JUCE scan prints ALSA messages to stderr on this machine.
    if (zt::occurrences (zt::captureStderr (juceScan), "ALSA lib") == 0)
        GTEST_SKIP() << "the MIDI system here opens without complaint";

    auto devices = MidiDevices::createSystemDevices();
    const auto ours = zt::captureStderr ([&] {
        EXPECT_TRUE (devices->getAvailableInputs().isEmpty());
        EXPECT_TRUE (devices->getAvailableOutputs().isEmpty());
        EXPECT_EQ (devices->openOutput ("no such device"), nullptr);
    });
    // The manager's own scan and open must print nothing while the sequencer cannot open.
    EXPECT_EQ (ours, "");

    // ALSA reports as before once the scan is over.
    EXPECT_GT (zt::occurrences (zt::captureStderr (juceScan), "ALSA lib"), 0);
}
