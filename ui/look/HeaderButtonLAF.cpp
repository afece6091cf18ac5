/*
 * Draws header-style text buttons as a rounded face, inset top and bottom, that is blue while
 * toggled. The text is bold and white while held or toggled. Drawable buttons get nothing painted,
 * so only their images show.
 */
#include "HeaderButtonLAF.h"
#include "Colours.h"
#include "Fonts.h"
#include "Percent.h"

namespace zarvel
{

void HeaderButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool)
{
    auto w = button.getWidth(), h = button.getHeight();
    // The inset is 10 % of the height, truncated. A 30-pixel button gets m = 3, so the face starts
    // at y = 3 and is 24 tall. jmax keeps the height at or above zero on tiny buttons.
    auto m = Percent::truncated (h, 10);

    g.setColour (button.getToggleState() ? Colours::blueButtonsAndSliders : Colours::controlBackground);
    g.fillRoundedRectangle (0.0f, (float) m, (float) w, (float) juce::jmax (h - 2 * m, 0), Percent::of ((float) h, 40.0f));
}

juce::Font HeaderButtonLAF::getTextButtonFont (juce::TextButton& button, int)
{
    return Fonts::extrabold (Percent::of ((float) button.getHeight(), 55.0f), 0.1f);
}

void HeaderButtonLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool shouldDrawButtonAsDown)
{
    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.setColour (shouldDrawButtonAsDown || button.getToggleState() ? Colours::whiteText : Colours::greyText);
    g.drawFittedText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 1);
}

void HeaderButtonLAF::drawDrawableButton (juce::Graphics&, juce::DrawableButton&, bool, bool)
{
    // An icon button shows its images only.
}

} // namespace zarvel
