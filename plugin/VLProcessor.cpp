/*
 * Declares a stereo-output instrument with no audio input that renders silence. Each block clears
 * its audio and drops every incoming MIDI event. It keeps no state and shows JUCE's generic
 * parameter editor.
 */
#include "VLProcessor.h"

VLProcessor::VLProcessor()
    : AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

VLProcessor::~VLProcessor() = default;

void VLProcessor::prepareToPlay (double, int) {}

bool VLProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainInputChannelSet().isDisabled()
        && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

void VLProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
    midi.clear();
}

juce::AudioProcessorEditor* VLProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

void VLProcessor::getStateInformation (juce::MemoryBlock&) {}
void VLProcessor::setStateInformation (const void*, int) {}

// JUCE's plug-in wrappers call this to make each instance and take ownership of the returned
// processor.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VLProcessor();
}
