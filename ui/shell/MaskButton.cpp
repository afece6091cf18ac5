/*
 * Paints its whole area black at about half opacity, whatever its state.
 */
#include "MaskButton.h"

namespace zarvel
{

MaskButton::MaskButton()
    : juce::Button ({})
{
    setWantsKeyboardFocus (false);
}

void MaskButton::paintButton (juce::Graphics& g, bool, bool)
{
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x80));
}

} // namespace zarvel
