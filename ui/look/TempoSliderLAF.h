#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvel
{

/** The header's tempo display: a thin track, blue-to-green up to the thumb and grey after
    it, with a small white thumb. */
class TempoSliderLAF : public juce::LookAndFeel_V4
{
public:
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override;
};

} // namespace zarvel
