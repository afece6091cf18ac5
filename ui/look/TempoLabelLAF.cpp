/*
 * Draws a tempo label button as text alone. The text is centred in an extra-bold font 40 percent
 * of the height, white, and grey while held.
 */
#include "TempoLabelLAF.h"
#include "Colours.h"
#include "Fonts.h"
#include "Percent.h"

namespace zarvel
{

// It has no background, so whatever lies behind the button shows through.
void TempoLabelLAF::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool)
{
}

juce::Font TempoLabelLAF::getTextButtonFont (juce::TextButton& button, int)
{
    return Fonts::extrabold (Percent::of ((float) button.getHeight(), 40.0f), 0.1f);
}

void TempoLabelLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool shouldDrawButtonAsDown)
{
    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.setColour (shouldDrawButtonAsDown ? Colours::greyText : Colours::whiteText);
    g.drawFittedText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 1);
}

} // namespace zarvel
