#include "MidiDevices.h"
#include "MidiSender.h"

#if JUCE_LINUX && JUCE_ALSA
    #include <cstdarg>

// ALSA's header declares the thread's error handler outside its extern "C" block.
extern "C"
{
    #include <alsa/error.h>
}
#endif

namespace zarvel
{
namespace
{
    /** Keeps ALSA's error reports off stderr on this thread while it lives: without a sequencer
        device (/dev/snd/seq) every scan would print two lines. The handler is the thread's own,
        to which ALSA's default handler passes its reports: the process-wide one is the host's
        (JUCE's audio device sets it too), and other threads' reports stay as they are. */
    class QuietAlsa
    {
    public:
#if JUCE_LINUX && JUCE_ALSA
        QuietAlsa()
            : previous (snd_lib_error_set_local (&ignore))
        {
        }

        ~QuietAlsa() { snd_lib_error_set_local (previous); }

    private:
        static void ignore (const char*, int, const char*, int, const char*, va_list) {}

        snd_local_error_handler_t previous;
#else
        QuietAlsa()
        {}
#endif

        JUCE_DECLARE_NON_COPYABLE (QuietAlsa)
    };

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
        std::unique_ptr<juce::MidiOutput> device;
        MidiSender sender;
    };

    class SystemDevices final : public MidiDevices
    {
    public:
        juce::Array<juce::MidiDeviceInfo> getAvailableInputs() override
        {
            const QuietAlsa quiet;
            return juce::MidiInput::getAvailableDevices();
        }

        juce::Array<juce::MidiDeviceInfo> getAvailableOutputs() override
        {
            const QuietAlsa quiet;
            return juce::MidiOutput::getAvailableDevices();
        }

        std::unique_ptr<Output> openOutput (const juce::String& identifier) override
        {
            auto device = [&] {
                const QuietAlsa quiet;
                return juce::MidiOutput::openDevice (identifier);
            }();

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
