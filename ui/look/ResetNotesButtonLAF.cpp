/*
 * Paints the reset-locks button as a pill with round ends, holding the reset icon inset by a third
 * of the height. The pressed image shows while the button is held; highlight and the given colour
 * are ignored.
 */
#include "ResetNotesButtonLAF.h"
#include "Colours.h"
#include "Images.h"
#include "Percent.h"

namespace zarvel
{

void ResetNotesButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool down)
{
    const auto w = (float) button.getWidth(), h = (float) button.getHeight();
    g.setColour (Colours::controlBackground);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, Percent::of (h, 50.0f));

    const auto& images = Images::images();
    const float m = Percent::of (h, 33.0f);
    // Each side is clamped at zero, so a button too small for the margins gives an empty icon
    // area, not a negative one.
    const juce::Rectangle<float> area { m, m, juce::jmax (0.0f, w - 2.0f * m), juce::jmax (0.0f, h - 2.0f * m) };
    (down ? images.resetDown : images.resetNormal)->drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
}

} // namespace zarvel
