/*
 * Draws the infinity switch as one of two images, chosen by its toggle state and centred in its
 * bounds; every click flips that state.
 */
#include "InfinityButton.h"
#include "Images.h"

namespace zarvel
{

InfinityButton::InfinityButton (const juce::String& name)
    : juce::Button (name)
{
    setClickingTogglesState (true);
}

void InfinityButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto& images = Images::images();
    (getToggleState() ? images.infinityOn : images.infinityOff)->drawWithin (g, getLocalBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
}

} // namespace zarvel
