#pragma once

#include "MidiDevices.h"
#include "RiffSupport.h"
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zt
{
using namespace zarvel;

/** What every fake output saw, in order, kept after the outputs are gone. */
struct MidiDeviceLog
{
    std::vector<std::string> events;

    /** Called before every send, on the sending thread. */
    std::function<void()> onSend;

    std::vector<std::string> take()
    {
        auto result = events;
        events.clear();
        return result;
    }
};

/** Devices that exist only in the test: lists set by the test, outputs that record. */
struct FakeMidiDevices : MidiDevices
{
    struct FakeOutput : Output
    {
        FakeOutput (std::string idIn, std::shared_ptr<MidiDeviceLog> logIn)
            : id (std::move (idIn)),
              log (std::move (logIn))
        {}
        ~FakeOutput() override { log->events.push_back ("close " + id); }

        void startBackgroundThread() override { log->events.push_back ("start " + id); }
        void stopBackgroundThread() override { log->events.push_back ("stop " + id); }
        void sendMessageNow (const juce::MidiMessage& m) override
        {
            if (log->onSend)
                log->onSend();
            log->events.push_back ("now " + id + ": " + bytes (m));
        }

        void sendBlockOfMessages (const juce::MidiBuffer& block, double, double samplesPerSecond) override
        {
            if (log->onSend)
                log->onSend();
            std::string text = "block " + id + " at " + std::to_string ((int) samplesPerSecond) + ":";

            for (const auto meta : block)
                text += " " + bytes (meta.getMessage()) + "@" + std::to_string (meta.samplePosition);

            log->events.push_back (text);
        }

        std::string id;
        std::shared_ptr<MidiDeviceLog> log;
    };

    juce::Array<juce::MidiDeviceInfo> getAvailableInputs() override { return inputs; }
    juce::Array<juce::MidiDeviceInfo> getAvailableOutputs() override { return outputs; }

    std::unique_ptr<Output> openOutput (const juce::String& identifier) override
    {
        if (refused.contains (identifier))
        {
            log->events.push_back ("refuse " + identifier.toStdString());
            return {};
        }

        log->events.push_back ("open " + identifier.toStdString());
        return std::make_unique<FakeOutput> (identifier.toStdString(), log);
    }

    juce::Array<juce::MidiDeviceInfo> inputs, outputs;
    juce::StringArray refused;
    std::shared_ptr<MidiDeviceLog> log = std::make_shared<MidiDeviceLog>();
};

/** Outputs that take what they are sent and keep nothing, as a running sender's ring does:
        for tests and benchmarks that look at what the plug-in itself does around a send. */
struct QuietMidiDevices : MidiDevices
{
    struct QuietOutput : Output
    {
        void startBackgroundThread() override {}
        void stopBackgroundThread() override {}
        void sendMessageNow (const juce::MidiMessage&) override {}
        void sendBlockOfMessages (const juce::MidiBuffer&, double, double) override {}
    };

    QuietMidiDevices()
    {
        for (int i = 0; i < 4; ++i)
            outputs.add ({ "Synth " + juce::String (i), "synth-" + juce::String (i) });
    }

    juce::Array<juce::MidiDeviceInfo> getAvailableInputs() override { return {}; }
    juce::Array<juce::MidiDeviceInfo> getAvailableOutputs() override { return outputs; }
    std::unique_ptr<Output> openOutput (const juce::String&) override { return std::make_unique<QuietOutput>(); }

    juce::Array<juce::MidiDeviceInfo> outputs;
};
}
