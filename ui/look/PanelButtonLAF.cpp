/*
 * Draws panel action buttons as a full-size pill, darker while held. The text is white and bold at
 * 45 % of the height, fitted on one line. Toggle and hover states are ignored.
 */
#include "PanelButtonLAF.h"
#include "Colours.h"
#include "Fonts.h"
#include "Percent.h"

namespace zarvel
{

void PanelButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool,
                                           bool shouldDrawButtonAsDown)
{
    auto h = (float) button.getHeight();

    g.setColour (shouldDrawButtonAsDown ? Colours::controlDown : Colours::savePresetButton);
    // The corner is half the height, so both ends are semicircles.
    g.fillRoundedRectangle (button.getLocalBounds().toFloat(), Percent::of (h, 50.0f));
}

void PanelButtonLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (Fonts::bold (Percent::of ((float) button.getHeight(), 45.0f), 0.1f));
    g.setColour (Colours::whiteText);
    g.drawFittedText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 1);
}

} // namespace zarvel
