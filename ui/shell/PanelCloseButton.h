#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvel
{

/** The cross at the right end of a side panel's title band. The editor listens to it and closes
    the panel; the image stands 30 % of the button's height in from every side. */
class PanelCloseButton : public juce::DrawableButton
{
public:
    PanelCloseButton();

    juce::Rectangle<float> getImageBounds() const override;
};

} // namespace zarvel
