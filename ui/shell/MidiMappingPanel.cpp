#include "MidiMappingPanel.h"

namespace zarvel
{

MidiMappingPanel* MidiMappingPanel::instance = nullptr;
std::function<void (u8, juce::Component*)> MidiMappingPanel::onRegistration;

void MidiMappingPanel::addMappingBox (u8 commandId, std::shared_ptr<juce::Component> control, bool)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (onRegistration)
        onRegistration (commandId, control.get());

    if (instance == nullptr)
        return;
}

} // namespace zarvel
