/*
 * Draws the bottom bar's text buttons. Each gets a rounded bar that is darker while held, and
 * extrabold text sized from the height that is white while held or on and dim otherwise.
 */
#include "BottomButtonLAF.h"
#include "Colours.h"
#include "Fonts.h"
#include "Percent.h"

namespace zarvel
{

void BottomButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool,
                                            bool shouldDrawButtonAsDown)
{
    auto w = (float) button.getWidth(), h = (float) button.getHeight();

    g.setColour (shouldDrawButtonAsDown ? Colours::controlDown : Colours::controlBackground);
    // The bar covers the middle 80 % of the height, and its corners are a quarter of the full
    // height. A 30-pixel button gets a 24-pixel bar from y 3 with 7.5-pixel corners.
    g.fillRoundedRectangle (0.0f, 0.1f * h, w, 0.8f * h, Percent::of (h, 25.0f));
}

juce::Font BottomButtonLAF::getTextButtonFont (juce::TextButton& button, int)
{
    // At 43 % of the height, a 30-pixel button gets text about 12.9 pixels high.
    return Fonts::extrabold (Percent::of ((float) button.getHeight(), 43.0f), 0.1f);
}

void BottomButtonLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool shouldDrawButtonAsDown)
{
    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.setColour (shouldDrawButtonAsDown || button.getToggleState() ? Colours::whiteText : Colours::controlInactive);
    g.drawFittedText (button.getButtonText(), button.getLocalBounds().reduced (2), juce::Justification::centred, 1, 0.8f);
}

} // namespace zarvel
