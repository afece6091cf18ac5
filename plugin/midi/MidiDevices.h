#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <memory>

namespace zarvel
{
/**
    The computer's MIDI devices, as the MIDI manager sees them: lists of inputs and outputs, and
    outputs opened by identifier. The system implementation goes through JUCE (ALSA on Linux,
    CoreMIDI on macOS); tests give the manager one that records what it was sent.
*/
class MidiDevices
{
public:
    /** One open output device. Destroying it stops its sender thread and closes the device. */
    class Output
    {
    public:
        virtual ~Output() = default;

        virtual void startBackgroundThread() = 0;

        /** Waits up to 5000 ms for the sender thread to end. */
        virtual void stopBackgroundThread() = 0;

        virtual void sendMessageNow (const juce::MidiMessage& message) = 0;

        /** Audio thread: hands the block to the sender thread, the event at sample position p being
            due at millisecondCounterToStartAt + p * 1000 / samplesPerSecond. */
        virtual void sendBlockOfMessages (const juce::MidiBuffer& block, double millisecondCounterToStartAt,
                                          double samplesPerSecond) = 0;
    };

    virtual ~MidiDevices() = default;

    virtual juce::Array<juce::MidiDeviceInfo> getAvailableInputs() = 0;
    virtual juce::Array<juce::MidiDeviceInfo> getAvailableOutputs() = 0;

    /** Opens an output, or returns null when the device cannot be opened. Its thread is not started. */
    virtual std::unique_ptr<Output> openOutput (const juce::String& identifier) = 0;

    /** The computer's own devices. */
    static std::unique_ptr<MidiDevices> createSystemDevices();
};
} // namespace zarvel
