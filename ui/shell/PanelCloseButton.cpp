/*
 * Sets up the cross button with its normal and pressed images, and draws the image inset by 30 %
 * of the button's height on every side, with its size held at zero or above.
 */
#include "PanelCloseButton.h"
#include "Images.h"
#include "Percent.h"

namespace zarvel
{

PanelCloseButton::PanelCloseButton()
    : juce::DrawableButton ("close", juce::DrawableButton::ImageFitted)
{
    const auto& images = Images::images();
    setImages (images.closeNormal.get(), nullptr, images.closeDown.get());
    setWantsKeyboardFocus (false);
}

juce::Rectangle<float> PanelCloseButton::getImageBounds() const
{
    const auto inset = Percent::of ((float) getHeight(), 30.0f);
    const auto r = getLocalBounds().toFloat();
    // Example: a button 20 high and 10 wide gets an inset of 6, giving an image 8 high with its
    // width clamped to 0.
    return { r.getX() + inset, r.getY() + inset, juce::jmax (0.0f, r.getWidth() - 2.0f * inset),
             juce::jmax (0.0f, r.getHeight() - 2.0f * inset) };
}

} // namespace zarvel
