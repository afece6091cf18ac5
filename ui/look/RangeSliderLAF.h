#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvel
{

/** The range slider's lanes: a rounded vertical bar filled from the lane's minimum (or the bottom)
    up to its maximum; no thumb. */
class RangeSliderLAF : public juce::LookAndFeel_V4
{
public:
    int getSliderThumbRadius (juce::Slider&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
};

} // namespace zarvel
