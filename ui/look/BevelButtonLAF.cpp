/*
 * Draws an image button's inset pill. The pill is clipped to, filled faint grey, then covered with
 * the editor background shifted half a pixel right and one down, so the grey is left only along
 * the top and left edges.
 */
#include "BevelButtonLAF.h"
#include "Colours.h"
#include "Percent.h"

namespace zarvel
{

void BevelButtonLAF::drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button, bool, bool)
{
    const auto w = (float) button.getWidth(), h = (float) button.getHeight();
    const float corner = Percent::of (h, 50.0f);

    juce::Path pill;
    pill.addRoundedRectangle (0.0f, 0.0f, w, h, corner, corner);
    g.reduceClipRegion (pill);

    g.setColour (Colours::greyText.withAlpha ((juce::uint8) 0x1a));
    g.fillPath (pill);
    g.setColour (Colours::editorBackground);
    g.fillPath (pill, juce::AffineTransform::translation (0.5f, 1.0f));
}

} // namespace zarvel
