#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvel
{

/** The page's bar sliders (0 to 100): a pill filled from the left to the value's share. */
class SliderLAF : public juce::LookAndFeel_V4
{
public:
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
};

} // namespace zarvel
