/*
 * Draws the "ALL" toggle: the green glow image fills the button while it is on or held, and its
 * text is sized from the button's height and turns green while on or under the mouse.
 * drawButtonText takes its font from getTextButtonFont, so both share one size rule.
 */
#include "AllRiffAtonceButtonLAF.h"
#include "Colours.h"
#include "Fonts.h"
#include "Images.h"
#include "Percent.h"

namespace zarvel
{

void AllRiffAtonceButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool down)
{
    if (button.getToggleState() || down)
        Images::images().greenGlow->drawWithin (g, button.getLocalBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
}

juce::Font AllRiffAtonceButtonLAF::getTextButtonFont (juce::TextButton& button, int)
{
    // At 27 % of the height, a 40-pixel button gets a font about 10.8 pixels high, with 0.1 extra
    // kerning.
    return Fonts::extrabold (Percent::of ((float) button.getHeight(), 27.0f), 0.1f);
}

void AllRiffAtonceButtonLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool over, bool)
{
    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.setColour (over || button.getToggleState() ? Colours::greenActive : Colours::greyText);
    // The text keeps a 2-pixel margin: the area starts at (2, 2) and spans the width and height
    // less 4, each passed through Percent::size.
    const juce::Rectangle<int> area { 2, 2, Percent::size (button.getWidth() - 4), Percent::size (button.getHeight() - 4) };
    // The text stays on one line and may be squeezed down to 80 % of its width before it is
    // shortened.
    g.drawFittedText (button.getButtonText(), area, juce::Justification::centred, 1, 0.8f);
}

} // namespace zarvel
