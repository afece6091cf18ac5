/*
 * Draws the scale combo and its popup. The face is a pill with the name centred and an arrow
 * square at the right; its bottom corners turn square while the list is open. Popup rows get a
 * thin grey bar for separators and centred text otherwise. getIdealPopupMenuItemSize sizes them
 * from the capped popup font. getOptionsForComboBoxPopupMenu ties the row height to the label that
 * positionComboBoxText sizes, so rows match the box's height.
 */
#include "ScaleComboLAF.h"
#include "Fonts.h"
#include "Images.h"
#include "Percent.h"

namespace zarvel
{

void ScaleComboLAF::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    // The popup takes backgroundColour, so a caller can change it along with the face.
    g.fillAll (backgroundColour);
}

void ScaleComboLAF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                       bool isHighlighted, bool isTicked, bool, const juce::String& text,
                                       const juce::String&, const juce::Drawable*, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        const int rh = area.getHeight() - 2;
        const int t = Percent::truncated (rh, 48.0f);
        // The bar is inset 11 pixels at each end; a row 22 pixels wide or less gets no bar.
        const int width = area.getWidth() - 2 <= 20 ? 0 : area.getWidth() - 22;
        g.setColour (Colours::greyText);
        // For a 20-pixel row, rh = 18 and t = 8, so a 2-pixel bar sits 9 pixels below the row's
        // top.
        g.fillRect (area.getX() + 11, area.getY() + 1 + t, width, Percent::size (rh - 2 * t));
        return;
    }

    const auto r = area.reduced (1);

    // Only an active row shows the highlight fill.
    if (isActive && isHighlighted)
    {
        g.setColour (Colours::popupBackground);
        g.fillRect (r);
    }

    // The ticked row takes tickedTextColour over any colour the item carries; rows without one are
    // white.
    g.setColour (isTicked ? tickedTextColour : textColour != nullptr ? *textColour
                                                                     : Colours::whiteText);
    g.setFont (getPopupMenuFont().withHeight (Percent::of ((float) r.getHeight(), 45.0f)));

    // The side margin is 5 percent of the width but never more than 5 pixels.
    const int m = (int) juce::jmin (Percent::of ((float) r.getWidth(), 5.0f), 5.0f);
    g.drawFittedText (text, r.getX() + m, r.getY(), Percent::size (r.getWidth() - 2 * m), r.getHeight(), juce::Justification::centred, 1);
}

juce::Font ScaleComboLAF::getPopupMenuFont()
{
    return Fonts::extrabold (12.0f, 0.1f);
}

void ScaleComboLAF::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                               int& idealWidth, int& idealHeight)
{
    auto font = getPopupMenuFont();
    int base = 0;

    if (standardMenuItemHeight > 0)
    {
        // The font is capped so that a row holds 1.3 times its height: a standard height of 26
        // caps it at 20, and the 12-point font stays.
        const float cap = (float) standardMenuItemHeight / 1.3f;

        if (font.getHeight() > cap)
            font.setHeight (cap);

        base = standardMenuItemHeight;
    }
    else
    {
        // With no standard height, a row is the font height times 1.3: 12 gives 16.
        base = juce::roundToInt (font.getHeight() * 1.3f);
    }

    idealHeight = isSeparator ? Percent::truncated (base, 30.0f) : base;
    // Adding the row height to the rounded-up text width leaves padding that grows with the row.
    idealWidth = (int) std::ceil (font.getStringWidthFloat (text)) + idealHeight;
}

juce::Component* ScaleComboLAF::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    // The menu goes into whatever parent the options carry, without searching for one.
    return options.getParentComponent();
}

void ScaleComboLAF::drawComboBox (juce::Graphics& g, int, int, bool, int, int, int, int, juce::ComboBox& box)
{
    const int w = box.getWidth(), h = box.getHeight();
    const bool open = box.isPopupActive();
    const float corner = Percent::of ((float) h, 50.0f);

    // Square at the bottom while open, so the face joins the list below it.
    juce::Path face;
    face.addRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, corner, corner, true, true, ! open, ! open);
    g.setColour (backgroundColour);
    g.fillPath (face);

    const float s = (float) juce::jmin (w, h), q = Percent::of ((float) h, 37.0f);
    const juce::Rectangle<float> arrow { (float) w - s + q, q, juce::jmax (0.0f, s - 2.0f * q), juce::jmax (0.0f, (float) h - 2.0f * q) };
    const auto& images = Images::images();
    (open ? images.comboArrowActive : images.comboArrow)->drawWithin (g, arrow, juce::RectanglePlacement::centred, 1.0f);
}

void ScaleComboLAF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const int w = box.getWidth(), h = box.getHeight();
    // The text starts half a height in, capped at the width, and stops a full height short of the
    // right edge, beside the arrow square.
    const int x = juce::jmin (Percent::truncated (h, 50.0f), w);
    label.setBounds (x, 0, Percent::size (w - x - h), h);
    // The label passes clicks through, so the box opens its popup wherever it is clicked.
    label.setInterceptsMouseClicks (false, false);
    label.setColour (juce::Label::textColourId, labelTextColour);
    label.setFont (Fonts::extrabold (Percent::of ((float) h, 40.0f), 0.1f));
    label.setJustificationType (juce::Justification::centred);
}

juce::PopupMenu::Options ScaleComboLAF::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    // positionComboBoxText makes the label as tall as the box, so the popup rows match the box.
    // The list is never narrower than the box.
    return juce::PopupMenu::Options()
        .withTargetComponent (&box)
        .withMinimumWidth (box.getWidth())
        .withMaximumNumColumns (6)
        .withStandardItemHeight (label.getHeight());
}

} // namespace zarvel
