/*
 * Paints a root-note toggle as an icon in the left square and the caption "Root Note" beside it.
 * The on image and white text appear while the button is toggled or held, but only if it is
 * enabled.
 */
#include "RootNotesToggleLAF.h"
#include "Colours.h"
#include "Fonts.h"
#include "Images.h"
#include "Percent.h"

namespace zarvel
{

void RootNotesToggleLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool isButtonDown)
{
    // A disabled button always draws off. Holding it shows on before the toggle state flips.
    const bool on = button.isEnabled() && (button.getToggleState() || isButtonDown);
    const int w = button.getWidth(), h = button.getHeight();
    const int s = juce::jmin (w, h);
    const int m = Percent::truncated (h, 27.0f);

    const auto& images = Images::images();

    // The icon fills the square of side min(w, h) at the left, inset vertically by 27 percent of
    // the height; a missing image is skipped.
    if (const auto& icon = on ? images.rootNoteOn : images.rootNoteOff; icon != nullptr)
        icon->drawWithin (g, juce::Rectangle<int> (0, m, s, Percent::size (h - 2 * m)).toFloat(), juce::RectanglePlacement::centred, 1.0f);

    const int t = Percent::truncated (w, 10.0f);
    g.setColour (on ? Colours::whiteText : Colours::fastPresetsInactive);
    g.setFont (Fonts::extrabold (Percent::of ((float) h, 65.0f), 0.1f));
    // The caption starts after that square plus a gap of 10 percent of the width, and is centred
    // in what remains.
    g.drawFittedText ("Root Note", { s + t, 0, Percent::size (w - s - t), h }, juce::Justification::centred, 1);
}

} // namespace zarvel
