/*
 * Keeps the MIDI device lists, polled on a timer, and one output connection per riff, each with
 * its device, channel and connected flag, along with the input channel filter, the controller
 * mapping and which riffs reach the host. The audio thread calls sendBlock, sendMessageNow,
 * takePendingHostMidi and routesToHost, which take only outputLock. Changes from other threads
 * take callbackLock and then outputLock, in that order, and end a riff's sounding note before they
 * redirect it. Note-offs meant for the host go into pendingHostMidi under outputLock, and the next
 * block takes them. The whole setup round-trips through a MIDI XML element.
 */
#include "MidiManager.h"
#include "Riff.h"
#include "Xml.h"

namespace zarvel
{
// A null devicesIn means the computer's own devices. The lists are read here so they are filled
// before the first timer poll.
MidiManager::MidiManager (RiffArray* sequencersIn, const juce::CriticalSection& callbackLockIn,
                          std::unique_ptr<MidiDevices> devicesIn)
    : sequencers (sequencersIn),
      mapping (callbackLockIn),
      callbackLock (callbackLockIn),
      devices (devicesIn != nullptr ? std::move (devicesIn) : MidiDevices::createSystemDevices())
{
    midiInputs = devices->getAvailableInputs();
    midiOutputs = devices->getAvailableOutputs();

    // Default channels follow the riff index: riff 0 plays on channel 1, riff 1 on channel 2, and
    // so on.
    for (size_t i = 0; i < outputConnections.size(); ++i)
        outputConnections[i].channel = (u8) (i + 1);

    // Room for many note-offs, so queueing one under the locks never allocates.
    pendingHostMidi.ensureSize (1024);

    startTimer (pollIntervalMs);
}

MidiManager::~MidiManager()
{
    close();
    stopTimer();

    // Each sender thread is stopped explicitly, with its wait, before its output is destroyed.
    for (auto& c : outputConnections)
    {
        if (c.output != nullptr)
            c.output->stopBackgroundThread();

        c.output.reset();
    }
}

// Returns null for a negative or too-large index, or when there are no sequencers, so callers may
// pass any riff number.
Riff* MidiManager::riffAt (int index) const noexcept
{
    if (sequencers == nullptr || index < 0 || index >= (int) sequencers->size())
        return nullptr;

    return (*sequencers)[(size_t) index].get();
}

// Queues nothing unless the riff has a sounding note; the note-off goes out on the riff's current
// output channel.
void MidiManager::queueHostNoteOff (int riff)
{
    if (auto* r = riffAt (riff))
        if (auto off = r->getSoundingNoteOff (getOutputChannel (riff)))
            queueForHost (*off);
}

// Callers hold outputLock, which takePendingHostMidi also takes. The release store pairs with the
// audio thread's acquire load, so the event is in the buffer before the flag is seen.
void MidiManager::queueForHost (const juce::MidiMessage& message)
{
    pendingHostMidi.addEvent (message, 0);
    hostMidiPending.store (true, std::memory_order_release);
}

//==============================================================================
void MidiManager::setOutputConnectionDevice (u8 riff, u8 device)
{
    if (riff >= outputConnections.size())
        return;

    juce::MidiDeviceInfo info;
    bool listed = false;

    {
        const juce::ScopedLock sl (listLock);

        // Device numbers are 1-based: 0 or a number past the list disconnects. For example, device
        // 2 picks midiOutputs[1]. The entry is copied under listLock because a poll may replace
        // the list.
        if (device >= 1 && device <= midiOutputs.size())
        {
            info = midiOutputs.getReference (device - 1);
            listed = true;
        }
    }

    auto& connection = outputConnections[riff];
    std::unique_ptr<MidiDevices::Output> old;
    juce::MidiDeviceInfo oldInfo;

    // Under the locks the old device and its name are only swapped out; they are freed after.
    {
        const juce::ScopedLock cl (callbackLock);
        const juce::ScopedLock ol (outputLock);

        // The sounding note is ended on the old device before it is removed, so it cannot hang
        // there.
        if (auto* r = riffAt (riff); r != nullptr && connection.output != nullptr)
            if (auto off = r->getSoundingNoteOff (getOutputChannel (riff)))
                connection.output->sendMessageNow (*off);

        std::swap (old, connection.output);
        std::swap (oldInfo, connection.device);
        // Clearing the flag lets sendBlock return early without taking outputLock.
        connection.connected.store (false, std::memory_order_relaxed);
    }

    // Stopping a sender thread may take seconds, and opening a device is slow: neither happens
    // under a lock the audio thread needs.
    if (old != nullptr)
    {
        old->stopBackgroundThread();
        old.reset();
    }

    if (! listed)
        return;

    // A device that fails to open leaves the riff disconnected, since the old one is already gone.
    auto opened = devices->openOutput (info.identifier);

    if (opened == nullptr)
        return;

    opened->startBackgroundThread();

    {
        const juce::ScopedLock cl (callbackLock);
        const juce::ScopedLock ol (outputLock);

        // Another change may have connected this riff meanwhile; the later one wins.
        std::swap (old, connection.output);
        // old takes whatever another call installed in the meantime; it is stopped after the locks
        // are released.
        std::swap (connection.output, opened);
        std::swap (connection.device, info);
        connection.connected.store (true, std::memory_order_relaxed);
    }

    if (old != nullptr)
        old->stopBackgroundThread();
}

void MidiManager::setOutputConnectionChannel (u8 riff, u8 channel)
{
    if (riff >= outputConnections.size())
        return;

    // Out-of-range channels are clamped: 0 becomes 1, 20 becomes 16.
    channel = (u8) juce::jlimit (1, 16, (int) channel);

    const juce::ScopedLock cl (callbackLock);
    const juce::ScopedLock ol (outputLock);
    auto& connection = outputConnections[riff];

    // A sounding note is ended on its old channel, both on the device and to the host, before the
    // channel changes. The riff then forgets it, as its off has already gone out.
    if (auto* r = riffAt (riff))
    {
        if (auto off = r->getSoundingNoteOff (getOutputChannel (riff)))
        {
            if (connection.output != nullptr)
                connection.output->sendMessageNow (*off);

            queueForHost (*off);
            r->forgetSoundingNote();
        }
    }

    connection.channel = channel;
}

void MidiManager::setPluginMidiOutputRiff (u8 riff)
{
    // A quick check before the locks; the value is read again under them because another thread
    // may have set it meanwhile.
    if (riff > allRiffs || riff == pluginMidiOutputRiff.load())
        return;

    const juce::ScopedLock cl (callbackLock);
    const juce::ScopedLock ol (outputLock);
    const auto old = pluginMidiOutputRiff.load();

    if (riff == old)
        return;

    // Moving from every riff to one: the other riffs' notes no longer reach the host, so their
    // offs are queued. Moving from one riff to another queues only the old riff's off. Moving from
    // one riff to all queues nothing, since the old riff stays routed.
    if (old == allRiffs)
    {
        for (int k = 0; k < (int) outputConnections.size(); ++k)
            if (k != riff)
                queueHostNoteOff (k);
    }
    else if (riff != allRiffs)
    {
        queueHostNoteOff (old);
    }

    pluginMidiOutputRiff = riff;
}

void MidiManager::setMidiKeyboardMode (bool on)
{
    if (midiKeyboardMode.exchange (on) == on)
        return;

    postRead ([this] { return midiKeyboardMode.load(); },
              [] (Listener& l, bool value) { l.midiKeyboardModeChanged (value); });
}

void MidiManager::saveToXml (juce::XmlElement* midiElement) const
{
    if (midiElement == nullptr)
        return;

    midiElement->createNewChildElement ("Inputs")->setAttribute ("channel", (int) inputChannel.load());

    auto* outputs = midiElement->createNewChildElement ("Outputs");
    outputs->setAttribute ("output-riff", (int) pluginMidiOutputRiff.load());

    for (int i = 0; i < (int) outputConnections.size(); ++i)
    {
        // Devices are saved by name, not identifier; an unconnected riff saves an empty name.
        outputs->setAttribute ("output-device" + juce::String (i), getConnectionDevice (i).name);
        outputs->setAttribute ("output-channel" + juce::String (i), getOutputChannel (i));
    }

    auto* mappingElement = midiElement->createNewChildElement ("Mapping");

    for (auto [cc, command] : mapping.getEntries())
        mappingElement->createNewChildElement ("CC" + juce::String ((int) cc))->setAttribute ("cId", (int) command);
}

void MidiManager::loadFromXml (const juce::XmlElement* midiElement)
{
    if (midiElement == nullptr)
        return;

    if (auto* inputs = Xml::findChild (*midiElement, "Inputs"))
    {
        // A channel outside 0..16 leaves the filter as it was.
        const int channel = inputs->getIntAttribute ("channel", 0);

        if (channel >= 0 && channel <= 16)
            inputChannel = (u8) channel;

        post ([] (Listener& l) { l.midiInputsUpdated(); });
    }

    if (auto* outputs = Xml::findChild (*midiElement, "Outputs"))
    {
        // A missing attribute means every riff goes to the host; values outside 0..allRiffs are
        // ignored.
        const int routing = outputs->getIntAttribute ("output-riff", allRiffs);

        if (routing >= 0 && routing <= allRiffs)
            setPluginMidiOutputRiff ((u8) routing);

        const auto list = getMidiOutputs();

        for (int i = 0; i < (int) outputConnections.size(); ++i)
        {
            const auto name = outputs->getStringAttribute ("output-device" + juce::String (i));

            if (name.isNotEmpty())
            {
                // With several devices of that name the last one is the one that stays connected,
                // so only that one is opened.
                int found = -1;

                for (int k = 0; k < list.size(); ++k)
                    if (list.getReference (k).name == name)
                        found = k;

                // found + 1 must fit in a u8 and stay above 0, which means no device.
                if (found >= 0 && found < 255)
                    setOutputConnectionDevice ((u8) i, (u8) (found + 1));
            }

            // The saved channel is written directly, with no note-off; a missing one defaults to i
            // + 1, and values outside 1..16 are ignored.
            const int channel = outputs->getIntAttribute ("output-channel" + juce::String (i), i + 1);

            if (channel >= 1 && channel <= 16)
                outputConnections[(size_t) i].channel = (u8) channel;
        }

        post ([] (Listener& l) { l.midiConnectionsUpdated(); });
    }

    if (auto* mappingElement = Xml::findChild (*midiElement, "Mapping"))
        mapping.loadFromXml (mappingElement);
}

void MidiManager::timerCallback()
{
    pollDevices();
}

void MidiManager::pollDevices()
{
    // Scanning happens outside listLock; only the comparison and replacement happen under it, and
    // listeners are notified after it is released.
    const auto inputs = devices->getAvailableInputs();
    const auto outputs = devices->getAvailableOutputs();
    bool inputsChanged = false, outputsChanged = false;

    {
        const juce::ScopedLock sl (listLock);

        if (inputs != midiInputs)
        {
            midiInputs = inputs;
            inputsChanged = true;
        }

        if (outputs != midiOutputs)
        {
            midiOutputs = outputs;
            outputsChanged = true;
        }
    }

    if (inputsChanged)
        post ([] (Listener& l) { l.midiInputsUpdated(); });

    if (outputsChanged)
        post ([] (Listener& l) { l.midiOutputsUpdated(); });
}

//==============================================================================
void MidiManager::sendBlock (int riff, const juce::MidiBuffer& block, double sampleRate)
{
    // Returns without the lock when the riff is out of range, the block is empty or the riff is
    // not connected.
    if (riff < 0 || riff >= (int) outputConnections.size() || block.isEmpty()
        || ! outputConnections[(size_t) riff].connected.load (std::memory_order_relaxed))
        return;

    const juce::ScopedLock ol (outputLock);

    // Event times are counted from the moment of the call: sample p becomes due p * 1000 /
    // sampleRate ms after now.
    if (auto* output = outputConnections[(size_t) riff].output.get())
        output->sendBlockOfMessages (block, juce::Time::getMillisecondCounterHiRes(), sampleRate);
}

void MidiManager::sendMessageNow (int riff, const juce::MidiMessage& message)
{
    if (riff < 0 || riff >= (int) outputConnections.size())
        return;

    const juce::ScopedLock ol (outputLock);

    if (auto* output = outputConnections[(size_t) riff].output.get())
        output->sendMessageNow (message);
}

void MidiManager::takePendingHostMidi (juce::MidiBuffer& dest)
{
    // dest is emptied even when nothing was queued, so the host never gets its own incoming events
    // back.
    dest.clear();

    // Almost every block finds the queue empty: the lock only when something was queued.
    if (! hostMidiPending.load (std::memory_order_acquire))
        return;

    const juce::ScopedLock ol (outputLock);
    // All queued events go in at their stored sample, 0, in queue order. The copy and the clear
    // happen under one lock hold, so an event queued in between cannot be lost.
    dest.addEvents (pendingHostMidi, 0, -1, 0);
    pendingHostMidi.clear();
    hostMidiPending.store (false, std::memory_order_relaxed);
}

bool MidiManager::routesToHost (int riff) const noexcept
{
    const auto routing = pluginMidiOutputRiff.load();
    return routing == allRiffs || routing == riff;
}

int MidiManager::getOutputChannel (int riff) const noexcept
{
    // An out-of-range riff reads as channel 1.
    if (riff < 0 || riff >= (int) outputConnections.size())
        return 1;

    return outputConnections[(size_t) riff].channel.load (std::memory_order_relaxed);
}

juce::Array<juce::MidiDeviceInfo> MidiManager::getMidiInputs() const
{
    const juce::ScopedLock sl (listLock);
    return midiInputs;
}

juce::Array<juce::MidiDeviceInfo> MidiManager::getMidiOutputs() const
{
    const juce::ScopedLock sl (listLock);
    return midiOutputs;
}

juce::MidiDeviceInfo MidiManager::getConnectionDevice (int riff) const
{
    if (riff < 0 || riff >= (int) outputConnections.size())
        return {};

    const juce::ScopedLock ol (outputLock);
    return outputConnections[(size_t) riff].device;
}
} // namespace zarvel
