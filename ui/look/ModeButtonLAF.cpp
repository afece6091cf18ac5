/*
 * Draws the mode buttons in drawButtonBackground alone: a rounded face, an icon picked by the
 * button text, and a glow while lit. Toggle or press lights the button. iconArea is static and
 * public and depends only on a size.
 */
#include "ModeButtonLAF.h"
#include "Colours.h"
#include "Fonts.h"
#include "Images.h"
#include "Percent.h"

namespace zarvel
{

juce::Rectangle<int> ModeButtonLAF::iconArea (int w, int h)
{
    // For w = 120 and h = 60: m = 19, so the icon box is at (19, 19) and 82 × 22. Percent::size
    // turns a negative side into 0 on small buttons.
    const int m = Percent::truncated (h, 33.0f);
    return { m, m, Percent::size (w - 2 * m), Percent::size (h - 2 * m) };
}

void ModeButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool isButtonDown)
{
    const bool lit = button.getToggleState() || isButtonDown;
    const int w = button.getWidth(), h = button.getHeight();

    g.setColour (lit ? Colours::blueButtonsAndSliders : Colours::editorBackground);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, Percent::of ((float) h, 20.0f));

    const auto& images = Images::images();
    const juce::Drawable* icon = nullptr;
    const auto text = button.getButtonText();

    // Text other than these four gets no icon but still the face and, when lit, the glow.
    if (text == "Pitch")
        icon = (lit ? images.modePitchOn : images.modePitchOff).get();
    else if (text == "Duration")
        icon = (lit ? images.modeDurationOn : images.modeDurationOff).get();
    else if (text == "Velocity")
        icon = (lit ? images.modeVelocityOn : images.modeVelocityOff).get();
    else if (text == "Density")
        icon = (lit ? images.modeDensityOn : images.modeDensityOff).get();

    const auto area = iconArea (w, h);

    if (icon != nullptr)
        icon->drawWithin (g, area.toFloat(), juce::RectanglePlacement::centred, 1.0f);

    if (lit && images.modeGlow != nullptr)
    {
        // The glow box is the icon box grown by half the height on every side. With h = 60, the 82
        // × 22 box becomes 142 × 82 at (−11, −11), reaching past the button's own bounds.
        const float glow = Percent::of ((float) h, 50.0f);
        const auto a = area.toFloat();
        const juce::Rectangle<float> grown { a.getX() - glow, a.getY() - glow, juce::jmax (0.0f, a.getWidth() + 2.0f * glow),
                                             juce::jmax (0.0f, a.getHeight() + 2.0f * glow) };
        images.modeGlow->drawWithin (g, grown, juce::RectanglePlacement::centred, 0.9f);
    }
}

juce::Font ModeButtonLAF::getTextButtonFont (juce::TextButton& button, int)
{
    return Fonts::extrabold (Percent::of ((float) button.getHeight(), 35.0f), 0.1f);
}

} // namespace zarvel
