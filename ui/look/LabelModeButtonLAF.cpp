/*
 * Writes edit-page label buttons as bare text at the top left, in bold at 30 % of the height. The
 * text is white when toggled on or hovered and grey otherwise; a press alone changes nothing.
 */
#include "LabelModeButtonLAF.h"
#include "Colours.h"
#include "Fonts.h"
#include "Percent.h"

namespace zarvel
{

juce::Font LabelModeButtonLAF::getTextButtonFont (juce::TextButton& button, int)
{
    return Fonts::extrabold (Percent::of ((float) button.getHeight(), 30.0f), 0.1f);
}

void LabelModeButtonLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isMouseOver, bool)
{
    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.setColour (isMouseOver || button.getToggleState() ? Colours::whiteText : Colours::controlInactive);
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::topLeft, true);
}

} // namespace zarvel
