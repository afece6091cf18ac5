/*
 * Draws the reverse button as text alone, in an extra-bold font half the button's height. The text
 * is grey and turns white under the mouse; the press state changes nothing.
 */
#include "ReverseButtonLAF.h"
#include "Colours.h"
#include "Fonts.h"
#include "Percent.h"

namespace zarvel
{

void ReverseButtonLAF::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool)
{
    // The panel's pill and bevel lie behind it.
}

juce::Font ReverseButtonLAF::getTextButtonFont (juce::TextButton& button, int)
{
    return Fonts::extrabold (Percent::of ((float) button.getHeight(), 50.0f), 0.1f);
}

void ReverseButtonLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool over, bool)
{
    // The font comes from the button's own height, whatever height the caller would pass.
    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.setColour (over ? Colours::whiteText : Colours::greyText);
    g.drawFittedText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 1);
}

} // namespace zarvel
