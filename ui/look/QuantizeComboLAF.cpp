/*
 * Draws the quantize combo as a dark rim around a lighter face, with an arrow in a square at the
 * right end and a fixed "Q" at the left. The selected value is the combo's own label, centred over
 * the whole box. The label ignores mouse clicks, so they pass to the box. The popup draws on the
 * dark background.
 */
#include "QuantizeComboLAF.h"
#include "Colours.h"
#include "Fonts.h"
#include "Images.h"
#include "Percent.h"

namespace zarvel
{

QuantizeComboLAF::QuantizeComboLAF()
    : labelTextColour (Colours::whiteText),
      backgroundColour (Colours::editorBackground)
{
    tickedTextColour = Colours::blueText;
}

void QuantizeComboLAF::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (backgroundColour);
}

void QuantizeComboLAF::drawComboBox (juce::Graphics& g, int, int, bool, int, int, int, int, juce::ComboBox& box)
{
    const int w = box.getWidth(), h = box.getHeight();
    const bool open = box.isPopupActive();
    const float corner = Percent::of ((float) h, 13.0f);

    g.setColour (Colours::editorBackground);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, corner);

    const float t = Percent::of ((float) h, 11.0f);
    juce::Path face;
    // The last two flags square off the bottom corners while the popup is open.
    face.addRoundedRectangle (t * 0.5f, t * 0.5f, (float) w - t, (float) h - t, corner, corner, true, true, ! open, ! open);
    g.setColour (Colours::controlBackground);
    g.fillPath (face);

    const auto& images = Images::images();
    const auto& arrow = open ? images.comboArrowActive : images.comboArrow;
    // The arrow sits in the right-hand square of side min(w, h), inset 37 % of the height. For a
    // 100 × 30 box, the arrow box is at (81.1, 11.1) and 7.8 × 7.8.
    const float s = (float) juce::jmin (w, h);
    const float q = Percent::of ((float) h, 37.0f);

    if (arrow != nullptr)
        arrow->drawWithin (g, { (float) w - s + q, q, juce::jmax (0.0f, s - 2.0f * q), juce::jmax (0.0f, (float) h - 2.0f * q) },
                           juce::RectanglePlacement::centred, 1.0f);

    const float rest = (float) w - s;
    g.setColour (Colours::whiteText);
    g.setFont (Fonts::extrabold (Percent::of ((float) h, 40.0f), 0.1f));
    // "Q" starts 15 % of the way into the space left of the arrow square and is fitted to one
    // line.
    g.drawFittedText ("Q", { juce::roundToInt (0.15f * rest), 0, juce::roundToInt (rest), h }, juce::Justification::centredLeft, 1);
}

void QuantizeComboLAF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setInterceptsMouseClicks (false, false);
    label.setColour (juce::Label::textColourId, labelTextColour);
    label.setFont (Fonts::extrabold (Percent::of ((float) box.getHeight(), 40.0f), 0.1f));
    label.setBounds (box.getLocalBounds());
    label.setJustificationType (juce::Justification::centred);
}

} // namespace zarvel
