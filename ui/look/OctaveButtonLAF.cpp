/*
 * Draws octave buttons as a pill 80 % of the height, centred vertically. Off buttons only set the
 * clip; on buttons get a layered blue face.
 */
#include "OctaveButtonLAF.h"
#include "Colours.h"
#include "Fonts.h"
#include "Percent.h"

namespace zarvel
{

void OctaveButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool)
{
    auto w = (float) button.getWidth(), h = (float) button.getHeight();
    auto shape = juce::Rectangle<float> (0.0f, 0.1f * h, w, 0.8f * h);

    // The clip stays for the text too: the button paints its text on the same context.
    juce::Path pill;
    pill.addRoundedRectangle (shape, Percent::of (0.8f * h, 50.0f));
    g.reduceClipRegion (pill);

    if (! button.getToggleState())
        return;

    // The lit face is two blue layers offset one pixel up-left and down-right, the upper one
    // tinted white at alpha 0x1a, all trimmed to the pill by the clip. With h = 50, the pill is 40
    // tall with corner 20, the raised layer's corner is 4 and the lower layer's is 20.
    auto raised = shape.translated (-1.0f, -1.0f);
    auto raisedCorner = Percent::of (0.8f * h, 10.0f);
    g.setColour (Colours::blueButtonsAndSliders);
    g.fillRoundedRectangle (raised, raisedCorner);
    g.setColour (Colours::whiteText.withAlpha ((juce::uint8) 0x1a));
    g.fillRoundedRectangle (raised, raisedCorner);

    g.setColour (Colours::blueButtonsAndSliders);
    g.fillRoundedRectangle (shape.translated (1.0f, 1.0f), Percent::of (h, 40.0f));
}

juce::Font OctaveButtonLAF::getTextButtonFont (juce::TextButton& button, int)
{
    return Fonts::extrabold (Percent::of ((float) button.getHeight(), 40.0f), 0.1f);
}

void OctaveButtonLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.setColour (button.getToggleState() ? Colours::whiteText : Colours::greyText);
    g.drawText (button.getButtonText(), button.getLocalBounds().reduced (2), juce::Justification::centred, true);
}

} // namespace zarvel
