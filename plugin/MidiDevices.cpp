/*
 * Exposes the platform's MIDI devices through the MidiDevices interface. SystemDevices lists
 * inputs and outputs through JUCE and opens an output by identifier. It wraps each opened output
 * in a SystemOutput, which passes every message, whether sent at once or queued as a block, to a
 * MidiSender whose callback writes to the JUCE device.
 */
#include "MidiDevices.h"
#include "MidiSender.h"

namespace zarvel
{
namespace
{
    // JUCE's own sender allocates for every queued message and drops messages that are late, so
    // a device is driven through our sender, which does neither.
    class SystemOutput final : public MidiDevices::Output
    {
    public:
        explicit SystemOutput (std::unique_ptr<juce::MidiOutput> deviceIn)
            : device (std::move (deviceIn)),
              sender ([this] (const juce::MidiMessage& m) { device->sendMessageNow (m); })
        {
        }

        // Stops the sender before any member is destroyed, so no callback runs on a half-destroyed
        // output.
        ~SystemOutput() override
        {
            sender.stop();
        }

        void startBackgroundThread() override { sender.start(); }
        void stopBackgroundThread() override { sender.stop(); }

        void sendMessageNow (const juce::MidiMessage& message) override
        {
            sender.sendNow (message);
        }

        void sendBlockOfMessages (const juce::MidiBuffer& block, double startMs, double samplesPerSecond) override
        {
            sender.queueBlock (block, startMs, samplesPerSecond);
        }

    private:
        // Declared before sender so that it outlives it: members are destroyed in reverse order,
        // and the sender's callback dereferences device.
        std::unique_ptr<juce::MidiOutput> device;
        MidiSender sender;
    };

    class SystemDevices final : public MidiDevices
    {
    public:
        juce::Array<juce::MidiDeviceInfo> getAvailableInputs() override { return juce::MidiInput::getAvailableDevices(); }
        juce::Array<juce::MidiDeviceInfo> getAvailableOutputs() override { return juce::MidiOutput::getAvailableDevices(); }

        std::unique_ptr<Output> openOutput (const juce::String& identifier) override
        {
            auto device = juce::MidiOutput::openDevice (identifier);

            // When the device cannot be opened, the caller gets an empty pointer instead of an
            // output.
            if (device == nullptr)
                return {};

            return std::make_unique<SystemOutput> (std::move (device));
        }
    };
}

std::unique_ptr<MidiDevices> MidiDevices::createSystemDevices()
{
    return std::make_unique<SystemDevices>();
}
} // namespace zarvel
