/*
 * Paints a bar slider as a pill: a dark ground with blue filling from the left.
 */
#include "SliderLAF.h"
#include "Colours.h"

namespace zarvel
{

void SliderLAF::drawLinearSlider (juce::Graphics& g, int, int, int, int, float, float, float, juce::Slider::SliderStyle,
                                  juce::Slider& slider)
{
    const float v = (float) slider.getValue();
    const float w = (float) slider.getWidth(), h = (float) slider.getHeight();

    juce::Path pill;
    pill.addRoundedRectangle (0.0f, 0.0f, w, h, h * 0.5f, h * 0.5f);

    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (pill);
    g.setColour (Colours::editorBackground);
    g.fillRect (0.0f, 0.0f, w, h);
    g.setColour (Colours::blueButtonsAndSliders);
    // The value is read as a percent of the width: 40 on a 200-pixel slider fills 80 pixels. The
    // pill clip rounds the fill's ends.
    g.fillRect (0.0f, 0.0f, juce::jmax (0.0f, v * w * 0.01f), h);
}

} // namespace zarvel
