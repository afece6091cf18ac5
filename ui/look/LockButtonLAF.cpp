/*
 * Paints the lock toggles in two steps: drawButtonBackground draws the pill and icon, and
 * drawButtonText later writes the text. The icon lights on toggle or press, the text on toggle or
 * hover. Both the icon and the lit text colour are chosen by comparing the button text with
 * "Notes" and "Steps".
 */
#include "LockButtonLAF.h"
#include "Colours.h"
#include "Fonts.h"
#include "Images.h"
#include "Percent.h"

namespace zarvel
{

void LockButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool down)
{
    const auto w = (float) button.getWidth(), h = (float) button.getHeight();
    g.setColour (Colours::controlBackground);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, Percent::of (h, 50.0f));

    // The icon follows the toggle and the press, not the hover: hovering lights only the text.
    const bool lit = button.getToggleState() || down;
    const auto& images = Images::images();
    const juce::Drawable* icon = nullptr;

    // Any other text gets no icon, and the method returns after the pill.
    if (button.getButtonText() == "Notes")
        icon = lit ? images.lockNotesOn.get() : images.lockOff.get();
    else if (button.getButtonText() == "Steps")
        icon = lit ? images.lockStepsOn.get() : images.lockOff.get();

    if (icon == nullptr)
        return;

    // For w = 200 and h = 40: m = 10 and x0 = 16. The icon box starts at (26, 10) and is 80 − 20 =
    // 60 wide and 20 tall, with the icon centred in it.
    const float m = Percent::of (h, 25.0f), x0 = Percent::of (w, 8.0f);
    const juce::Rectangle<float> area { x0 + m, m, juce::jmax (0.0f, Percent::of (w, 40.0f) - 2.0f * m), juce::jmax (0.0f, h - 2.0f * m) };
    icon->drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
}

juce::Font LockButtonLAF::getTextButtonFont (juce::TextButton& button, int)
{
    return Fonts::extrabold (Percent::of ((float) button.getHeight(), 45.0f), 0.1f);
}

void LockButtonLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool over, bool)
{
    const int w = button.getWidth(), h = button.getHeight();
    g.setFont (getTextButtonFont (button, h));

    const bool lit = button.getToggleState() || over;
    const auto text = button.getButtonText();
    // Unlit text is grey for either button; lit "Notes" is green and any other lit text uses
    // gradientLeft.
    g.setColour (! lit ? Colours::controlInactive : text == "Notes" ? Colours::greenActive
                                                                    : Colours::gradientLeft);

    // Shifted left by 15 % of the width, so the text ends at 85 % of it.
    g.drawText (text, juce::Rectangle<int> (-Percent::truncated (w, 15.0f), 0, w, h), juce::Justification::centredRight, true);
}

} // namespace zarvel
