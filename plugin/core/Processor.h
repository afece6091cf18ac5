#pragma once

#include "CommandDispatcher.h"
#include "Manager.h"
#include "StandalonePlayhead.h"
#include "StandaloneTempoUndo.h"
#include "StandaloneSynth.h"
#include <juce_audio_processors/juce_audio_processors.h>

namespace zarvel
{
/**
    The plug-in: one stereo output that stays silent, MIDI in and out. Each block it reads the host
    transport, handles the incoming notes and controllers, renders the four riffs and sends their
    notes to the devices and the host.

    The Standalone form has no host transport: it installs its own play head, which plays from
    start-up, and sounds the riffs through the preview synthesiser.
*/
class Processor : public juce::AudioProcessor
{
public:
    static constexpr const char* stateTag = "KestravaZarvel_State";
    static constexpr const char* stateVersion = "3.1.1";

    Processor();

    /** devices null means the computer's own MIDI devices. */
    explicit Processor (std::unique_ptr<MidiDevices> devices);
    ~Processor() override;

    const juce::String getName() const override { return "Zarvel"; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    // Hosts and validators list the one program; an empty name fails the VST3 validator.
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** The document of a state blob, as getXmlFromBinary reads it but safe with damaged text
        (broken UTF-8 is read as U+FFFD); null when the blob holds none. */
    static std::unique_ptr<juce::XmlElement> readStateBlob (const void* data, int sizeInBytes);

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** True when this instance runs host-less with its own play head and synthesiser. */
    bool isStandalone() const noexcept { return standalonePlayhead != nullptr; }

    Playhead playhead;
    Manager manager;

    /** Applies the values of mapped controllers, from handleIncomingMidi. */
    CommandDispatcher commands { manager };

    juce::MidiBuffer riffBuffers[4];

    /** Where the riffs' blocks are merged for the host's buffer. */
    juce::MidiBuffer hostMerge;
    StandaloneSynth standaloneSynth;
    std::unique_ptr<StandalonePlayhead> standalonePlayhead;
    std::unique_ptr<StandaloneTempoUndo> standaloneTempoUndo;

private:
    /** Copies the host position into the playhead record; returns the first sample the riffs render. */
    int readHostPosition (int numSamples);
    void handleIncomingMidi (const juce::MidiBuffer& midi);
    void sendPanic (juce::MidiBuffer& midi, int lastSample);

    // The last usable transport, for blocks that come without one.
    double lastBpm = 120.0;
    double lastSampleRate = 44100.0;
    i64 lastTime = 0;
    bool lastPlaying = false;
    int lastBlockLength = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace zarvel
