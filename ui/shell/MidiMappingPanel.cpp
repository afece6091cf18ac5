#include "MidiMappingPanel.h"

namespace zarvel
{

MidiMappingPanel* MidiMappingPanel::instance = nullptr;

void MidiMappingPanel::addMappingBox (u8, std::shared_ptr<juce::Component>, bool)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (instance == nullptr)
        return;
}

} // namespace zarvel
