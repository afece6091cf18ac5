#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvel
{

/** An image button's inset pill: a faint rim along its top and left edges. The control panel
    holds it for its round buttons without attaching it; CircularBevel draws the bevels it shows. */
class BevelButtonLAF : public juce::LookAndFeel_V4
{
public:
    void drawDrawableButton (juce::Graphics&, juce::DrawableButton&, bool shouldDrawButtonAsHighlighted,
                             bool shouldDrawButtonAsDown) override;
};

} // namespace zarvel
