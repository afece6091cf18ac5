/*
 * Paints a range slider lane as a rounded vertical bar. A dark track is inset from both sides, and
 * a blue fill runs from the lower value up to the upper one; a one-value slider fills from the
 * bottom up to its value. The thumb radius reported from the width is never drawn as a thumb; it
 * keeps even the lowest fill r pixels tall.
 */
#include "RangeSliderLAF.h"
#include "Colours.h"
#include "Percent.h"

namespace zarvel
{

int RangeSliderLAF::getSliderThumbRadius (juce::Slider& slider)
{
    // drawLinearSlider reads this radius too, so a width change moves both the reported thumb and
    // the fill's travel.
    return Percent::truncated (slider.getWidth(), 35.0f);
}

void RangeSliderLAF::drawLinearSlider (juce::Graphics& g, int, int, int width, int, float, float, float,
                                       juce::Slider::SliderStyle, juce::Slider& slider)
{
    const float w = (float) slider.getWidth();
    const float h = (float) juce::jmax (0, slider.getHeight());
    const float r = (float) getSliderThumbRadius (slider);
    const bool twoValue = slider.isTwoValue();

    const float pMax = (float) slider.valueToProportionOfLength (twoValue ? slider.getMaxValue() : slider.getValue());
    // With h = 100 and r = 14, a minimum at proportion 0.5 lifts the bottom to 100 - 43 = 57; a
    // single value keeps it at h.
    const float lowOffset = twoValue ? (float) slider.valueToProportionOfLength (slider.getMinValue()) * (h - r) : 0.0f;

    const float inset = Percent::of ((float) width, 35.0f);
    // An inset of 35 percent on each side leaves a track 30 percent of the width; a corner of half
    // that width rounds its ends fully.
    const juce::Rectangle<float> trackArea { inset, 0.0f, juce::jmax (0.0f, w - 2.0f * inset), h };
    const float corner = trackArea.getWidth() * 0.5f;

    juce::Graphics::ScopedSaveState state (g);
    // The clip keeps the fill's rounded ends inside the track's outline.
    g.reduceClipRegion (trackArea.toNearestInt());

    g.setColour (Colours::editorBackground);
    g.fillRoundedRectangle (trackArea, corner);

    // pMax = 0 gives top = h - r, pMax = 1 gives 0, so the upper edge travels h - r pixels.
    const float top = h - (r + pMax * (h - r));
    const float bottom = h - lowOffset;
    g.setColour (Colours::blueButtonsAndSliders);
    // jmin and jmax give an empty bar rather than a negative one if the top falls below the
    // bottom.
    g.fillRoundedRectangle (trackArea.getX(), juce::jmin (top, bottom), trackArea.getWidth(), juce::jmax (0.0f, bottom - top), corner);
}

} // namespace zarvel
