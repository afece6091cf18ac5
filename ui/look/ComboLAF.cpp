/*
 * Draws a pill-shaped combo box and the popup menu it opens. drawComboBox fills the outline from
 * boxShape, with square bottom corners while the popup is open, and draws the arrow at the right
 * end. positionComboBoxText places the centred label between a half-height margin on the left and
 * a full-height space for the arrow on the right. The popup opens from the box, at least as wide
 * as it, with items as tall as the label, and each item's text is drawn in popupTextArea, blue
 * when ticked.
 */
#include "ComboLAF.h"
#include "Colours.h"
#include "Fonts.h"
#include "Images.h"
#include "Percent.h"

namespace zarvel
{

ComboLAF::ComboLAF()
    : textColour (Colours::whiteText),
      tickedTextColour (Colours::blueText)
{
}

juce::Path ComboLAF::boxShape (float width, float height, bool popupShowing)
{
    juce::Path p;
    auto corner = height * 0.5f;
    // The four flags choose the rounded corners: top left and top right always, bottom left and
    // bottom right only while the popup is closed.
    p.addRoundedRectangle (0.0f, 0.0f, width, height, corner, corner, true, true, ! popupShowing, ! popupShowing);
    return p;
}

juce::Rectangle<int> ComboLAF::popupTextArea (juce::Rectangle<int> itemArea)
{
    auto r = itemArea.reduced (1);
    // The inset is 5 % of the reduced width, capped at 5. A 60-pixel item reduced to 58 gets 2; a
    // 200-pixel item gets 5.
    auto inset = juce::jmin (Percent::truncated (r.getWidth(), 5.0f), 5);
    return r.withTrimmedLeft (inset).withTrimmedRight (inset);
}

void ComboLAF::drawComboBox (juce::Graphics& g, int, int, bool, int, int, int, int, juce::ComboBox& box)
{
    auto w = (float) box.getWidth(), h = (float) box.getHeight();
    auto open = box.isPopupActive();

    g.setColour (Colours::controlBackground);
    g.fillPath (boxShape (w, h, open));

    auto& images = Images::images();
    auto& arrow = open ? images.comboArrowActive : images.comboArrow;
    auto s = juce::jmin (w, h);
    // The arrow is fitted into a square of side min(w, h) at the right end, inset by 37 % of the
    // height. For a 100 x 30 box, e is 11.1, so the arrow gets 7.8 x 7.8 from x 81.1; jmax keeps
    // the sizes from going negative.
    auto e = 0.37f * h;

    arrow->drawWithin (g, { w - s + e, e, juce::jmax (s - 2.0f * e, 0.0f), juce::jmax (h - 2.0f * e, 0.0f) },
                       juce::RectanglePlacement::centred, 1.0f);
}

void ComboLAF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    auto w = box.getWidth(), h = box.getHeight();
    // The label starts half the height in, never past the width, and ends a full height before the
    // right edge, clear of the arrow. A 100 x 30 box gives x 15 and width 55.
    auto x0 = juce::jmin (Percent::truncated (h, 50.0f), w);

    label.setColour (juce::Label::textColourId, textColour);
    label.setFont (Fonts::extrabold (Percent::of ((float) h, 40.0f), 0.1f));
    label.setBounds (x0, 0, juce::jmax (w - x0 - Percent::truncated (h, 100.0f), 0), h);

    // Checked first, so a label that is already centred is left untouched.
    if (label.getJustificationType() != juce::Justification::centred)
        label.setJustificationType (juce::Justification::centred);
}

juce::PopupMenu::Options ComboLAF::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    // Items are as tall as the label, which positionComboBoxText makes the full height of the box.
    return juce::PopupMenu::Options()
        .withTargetComponent (&box)
        .withMinimumWidth (box.getWidth())
        .withMaximumNumColumns (6)
        .withStandardItemHeight (label.getHeight());
}

juce::Component* ComboLAF::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    // Passes on the parent given in the options, so the menu opens inside that component when one
    // is set.
    return options.getParentComponent();
}

void ComboLAF::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (Colours::controlBackground);
}

juce::Font ComboLAF::getPopupMenuFont()
{
    return Fonts::extrabold (12.0f, 0.1f);
}

void ComboLAF::getIdealPopupMenuItemSize (const juce::String& text, bool, int standardMenuItemHeight, int& idealWidth,
                                          int& idealHeight)
{
    // Separators are sized like items.
    auto font = getPopupMenuFont();

    if (standardMenuItemHeight > 0)
    {
        // The font is shrunk so that an item is at least 1.3 times its height. With 13-pixel
        // items, the 12-pixel font drops to 10.
        if (font.getHeight() > (float) standardMenuItemHeight / 1.3f)
            font.setHeight ((float) standardMenuItemHeight / 1.3f);

        idealHeight = standardMenuItemHeight;
    }
    else
    {
        // Without a standard height, the item is 1.3 times the font height: round(12 x 1.3) = 16.
        idealHeight = juce::roundToInt (font.getHeight() * 1.3f);
    }

    // The text width is rounded up, and one item height is added as room.
    idealWidth = (int) std::ceil (font.getStringWidthFloat (text)) + idealHeight;
}

void ComboLAF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool, bool isActive,
                                  bool isHighlighted, bool isTicked, bool, const juce::String& text,
                                  const juce::String&, const juce::Drawable*, const juce::Colour*)
{
    // A separator draws as an empty item; sub-menu arrows, shortcuts and icons are not shown.
    auto r = area.reduced (1);

    // Only enabled items get the hover fill.
    if (isActive && isHighlighted)
    {
        g.setColour (Colours::popupBackground);
        g.fillRect (r);
    }

    g.setColour (isTicked ? tickedTextColour : Colours::whiteText);
    // The text is 45 % of the item's height less the border, so a 24-pixel item gives 22 x 0.45 =
    // 9.9.
    g.setFont (getPopupMenuFont().withHeight (0.45f * (float) r.getHeight()));
    g.drawFittedText (text, popupTextArea (area), juce::Justification::centred, 1);
}

} // namespace zarvel
