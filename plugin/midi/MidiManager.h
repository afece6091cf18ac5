#pragma once

#include "MidiDevices.h"
#include "MidiMapping.h"
#include <array>
#include <memory>

namespace zarvel
{
class Riff;

/** The manager's four riffs, indices 0 to 3. */
using RiffArray = std::array<std::unique_ptr<Riff>, 4>;

class MidiManagerListener
{
public:
    virtual ~MidiManagerListener() = default;
    virtual void midiInputsUpdated() {}
    virtual void midiOutputsUpdated() {}
    virtual void midiConnectionsUpdated() {}
    virtual void midiKeyboardModeChanged (bool /*on*/) {}
};

/**
    The MIDI side of the plug-in: the computer's device lists (polled every 3000 ms), one external
    output per riff, the routing of riffs to the host's MIDI output, the input channel, keyboard
    mode with the held key, the panic request, the note-offs waiting for the host and the controller
    mapping.

    Threads and locks. The routing, device and channel setters take the processor's callback lock
    (given at construction) and then outputLock themselves, so callers take neither; a device's
    sender thread is stopped, and a device opened, outside both locks, so a device change never
    holds up the audio thread. The audio thread reaches the outputs and the pending host buffer only
    through sendBlock, sendMessageNow and takePendingHostMidi, under outputLock. The single-value
    settings are atomics read without a lock.
*/
class MidiManager : public Notifier<MidiManagerListener>,
                    private juce::Timer
{
public:
    using Listener = MidiManagerListener;

    struct OutputConnection
    {
        /** The chosen device; empty when none. Written under outputLock. */
        juce::MidiDeviceInfo device;

        /** 1 to 16: this riff's notes, to the device and to the host. */
        std::atomic<u8> channel { 1 };

        /** The open device, swapped under outputLock; null when none. */
        std::unique_ptr<MidiDevices::Output> output;

        /** output is not null; written with it, so the audio thread locks only for a device. */
        std::atomic<bool> connected { false };
    };

    static constexpr u8 allRiffs = 4;
    static constexpr int pollIntervalMs = 3000;

    /** devices null means the computer's own MIDI devices. */
    MidiManager (RiffArray* sequencers, const juce::CriticalSection& callbackLock,
                 std::unique_ptr<MidiDevices> devices = nullptr);
    ~MidiManager() override;

    //==============================================================================
    /** Device 1..n opens entry n - 1 of midiOutputs; 0 or a number beyond the list disconnects.
        The riff's sounding note is ended on the old device first. Posts nothing. Callers must not
        hold the callback lock: the old device's thread is stopped outside it. */
    void setOutputConnectionDevice (u8 riff, u8 device);

    /** Channel 1 to 16 (clamped). The riff's sounding note is ended on its device and the host. */
    void setOutputConnectionChannel (u8 riff, u8 channel);

    /** 0..3 routes that riff alone to the host, 4 all riffs; other values are ignored. Riffs that
        stop reaching the host get their sounding note ended there. */
    void setPluginMidiOutputRiff (u8 riff);

    void setMidiKeyboardMode (bool on);

    /** Writes the "Midi" element of a state: "Inputs", "Outputs" and "Mapping". */
    void saveToXml (juce::XmlElement* midiElement) const;

    /** Reads the "Midi" element of a state: "Inputs", "Outputs" and "Mapping". */
    void loadFromXml (const juce::XmlElement* midiElement);

    /** Rereads the device lists and posts for each list that changed; the timer calls it. */
    void pollDevices();

    //==============================================================================
    // Audio thread

    /** Sends a riff's rendered block to its device, if it has one, stamped with the host's rate. */
    void sendBlock (int riff, const juce::MidiBuffer& block, double sampleRate);

    /** Sends one message to a riff's device at once, if it has one. */
    void sendMessageNow (int riff, const juce::MidiMessage& message);

    /** Replaces dest with the note-offs queued for the host and empties the queue. */
    void takePendingHostMidi (juce::MidiBuffer& dest);

    /** The riff's notes reach the host's MIDI output. */
    bool routesToHost (int riff) const noexcept;

    /** The riff's channel, 1 to 16. */
    int getOutputChannel (int riff) const noexcept;

    //==============================================================================
    /** Copies of the device lists, safe from any thread. */
    juce::Array<juce::MidiDeviceInfo> getMidiInputs() const;
    juce::Array<juce::MidiDeviceInfo> getMidiOutputs() const;

    /** A copy of a riff's device, safe from any thread. */
    juce::MidiDeviceInfo getConnectionDevice (int riff) const;

    //==============================================================================
    std::atomic<u8> inputChannel { 0 };

    /** Note-offs waiting for the host output; read and written only under outputLock, through
        queueForHost and takePendingHostMidi. */
    juce::MidiBuffer pendingHostMidi;

    /** Set with every queued message, cleared when the audio thread takes them. */
    std::atomic<bool> hostMidiPending { false };
    std::atomic<bool> panicRequested { false };
    RiffArray* sequencers;
    MidiMapping mapping;

    /** Written by pollDevices on the message thread; other threads use the copies above. */
    juce::Array<juce::MidiDeviceInfo> midiInputs;
    juce::Array<juce::MidiDeviceInfo> midiOutputs;

    std::array<OutputConnection, 4> outputConnections;
    std::atomic<u8> pluginMidiOutputRiff { allRiffs };
    std::atomic<bool> midiKeyboardMode { false };
    std::atomic<bool> keyHeld { false };
    std::atomic<u8> lastKey { 60 };
    juce::CriticalSection outputLock;

private:
    void timerCallback() override;

    Riff* riffAt (int index) const noexcept;
    void queueHostNoteOff (int riff);

    /** Adds a message for the host's output; the caller holds outputLock. */
    void queueForHost (const juce::MidiMessage& message);

    const juce::CriticalSection& callbackLock;
    std::unique_ptr<MidiDevices> devices;
    juce::CriticalSection listLock;

    JUCE_DECLARE_NON_COPYABLE (MidiManager)
};
} // namespace zarvel
