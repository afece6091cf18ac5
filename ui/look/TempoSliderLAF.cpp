/*
 * Paints the tempo slider as a thin track in the middle of its height. A horizontal gradient fills
 * the track up to the thumb and grey fills it after; a white circle marks the thumb. The thumb
 * radius from the height is drawn as the circle's diameter.
 */
#include "TempoSliderLAF.h"
#include "Colours.h"
#include "Percent.h"

namespace zarvel
{

int TempoSliderLAF::getSliderThumbRadius (juce::Slider& slider)
{
    return Percent::truncated (slider.getHeight(), 30.0f);
}

void TempoSliderLAF::drawLinearSlider (juce::Graphics& g, int, int, int, int height, float, float, float,
                                       juce::Slider::SliderStyle, juce::Slider& slider)
{
    auto ws = (float) slider.getWidth(), hs = (float) slider.getHeight();
    auto r = (float) getSliderThumbRadius (slider); // used as the thumb's diameter

    // t comes from the height argument, while hs comes from the slider. Where these agree, the
    // track is the middle tenth of the height.
    auto t = 0.45f * (float) height;
    auto trackHeight = hs - 2.0f * t;
    juce::Path track;
    track.addRoundedRectangle (0.0f, t, ws, trackHeight, Percent::of (ws, 1.0f));

    auto p = (float) slider.valueToProportionOfLength (slider.getValue());
    // The thumb's centre stays r / 2 from each end: with ws = 200 and r = 6, p = 0.5 puts it at 3
    // + 0.5 * 194 = 100.
    auto cx = r * 0.5f + p * (ws - r);

    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (track);

        g.setColour (Colours::controlInactive);
        g.fillRect (juce::Rectangle<float> (cx, t, ws - cx, trackHeight));

        // The gradient spans the whole width, so the colour at the thumb shows how far along the
        // value is.
        g.setGradientFill (juce::ColourGradient::horizontal (Colours::gradientLeft, 0.0f, Colours::gradientRight, ws));
        g.fillRect (juce::Rectangle<float> (0.0f, t, cx, trackHeight));
    }

    g.setColour (Colours::controlWhite);
    g.fillEllipse (cx - r * 0.5f, (float) height * 0.5f - r * 0.5f, r, r);
}

} // namespace zarvel
