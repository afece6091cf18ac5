#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvel
{

/** Covers the editor in translucent black while a slide-in panel is open; a click on it closes
    that panel. Looks the same whatever the mouse does, and never takes the keyboard focus. */
class MaskButton : public juce::Button
{
public:
    MaskButton();

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};

} // namespace zarvel
