#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

namespace zarvel
{

/** The arrow buttons of the small steppers: an image button with no background while on, that
    repeats after 300 ms while held and never takes the keyboard focus. */
inline std::unique_ptr<juce::DrawableButton> makeRepeatingImageButton (const juce::String& name, const juce::Drawable* normal,
                                                                       const juce::Drawable* down, int repeatIntervalMs)
{
    auto b = std::make_unique<juce::DrawableButton> (name, juce::DrawableButton::ImageFitted);
    b->setImages (normal, nullptr, down);
    b->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
    b->setRepeatSpeed (300, repeatIntervalMs);
    b->setWantsKeyboardFocus (false);
    return b;
}

} // namespace zarvel
