/*
 * Draws the Presets toggle entirely in drawButtonBackground. The on or off icon goes in a square
 * at the right end, chosen by the toggle or held state, and the text is fitted into the space to
 * its left. drawButtonText draws nothing, so the text appears once.
 */
#include "FastPresetsToggleLAF.h"
#include "Colours.h"
#include "Fonts.h"
#include "Images.h"
#include "Percent.h"

namespace zarvel
{

void FastPresetsToggleLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool,
                                                 bool shouldDrawButtonAsDown)
{
    auto w = (float) button.getWidth(), h = (float) button.getHeight();
    auto s = juce::jmin (w, h);
    auto lit = button.getToggleState() || shouldDrawButtonAsDown;

    auto& images = Images::images();
    auto& icon = lit ? images.fastPresetsToggleOn : images.fastPresetsToggleOff;
    // The square's side is min(w, h). A 120 x 30 button puts the icon at x 90 to 120 and the text
    // in the first 90 pixels.
    icon->drawWithin (g, { w - s, 0.0f, s, h }, juce::RectanglePlacement::centred, 1.0f);

    g.setFont (Fonts::extrabold (Percent::of (h, 65.0f), 0.1f));
    // The text dims to the inactive grey while lit, and is white otherwise.
    g.setColour (lit ? Colours::fastPresetsInactive : Colours::whiteText);
    g.drawFittedText (button.getButtonText(), juce::Rectangle<float> (0.0f, 0.0f, w - s, h).toNearestInt(),
                      juce::Justification::centred, 1, 0.0f);
}

void FastPresetsToggleLAF::drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool)
{
    // The text is drawn with the background, beside the icon.
}

} // namespace zarvel
