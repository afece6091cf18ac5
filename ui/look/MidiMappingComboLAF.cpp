/*
 * Draws the list-row combos and their popups. The face is ComboLAF's box shape, coloured by
 * holdsChoice, which subclasses may override. The label covers the whole box, centred, at 85 % of
 * its height. The popup is anchored to the box, at least as wide as it, up to four columns. Its
 * item height is the label's height, which getIdealPopupMenuItemSize then uses to cap the font.
 */
#include "MidiMappingComboLAF.h"
#include "ComboLAF.h"
#include "Colours.h"
#include "Fonts.h"
#include "Percent.h"

namespace zarvel
{

// Only the literal "-" counts as no choice; any other text, empty included, draws blue.
bool MidiMappingComboLAF::holdsChoice (const juce::ComboBox& box) const
{
    // Nothing selected (a controller number no row offers) shows blue as well.
    return box.getText() != "-";
}

void MidiMappingComboLAF::drawComboBox (juce::Graphics& g, int, int, bool, int, int, int, int, juce::ComboBox& box)
{
    const auto h = (float) box.getHeight();
    g.setColour (holdsChoice (box) ? Colours::gradientLeft : Colours::controlBackground);
    g.fillPath (ComboLAF::boxShape ((float) box.getWidth(), h, box.isPopupActive()));
}

void MidiMappingComboLAF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setFont (Fonts::extrabold (Percent::of ((float) box.getHeight(), 85.0f), 0.1f));
    label.setColour (juce::Label::textColourId, Colours::whiteText);
    label.setBounds (box.getLocalBounds());

    if (label.getJustificationType() != juce::Justification::centred)
        label.setJustificationType (juce::Justification::centred);
}

juce::PopupMenu::Options MidiMappingComboLAF::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    return juce::PopupMenu::Options()
        .withTargetComponent (&box)
        .withMinimumWidth (box.getWidth())
        .withMaximumNumColumns (4)
        .withStandardItemHeight (label.getHeight());
}

// Returns only the parent set in the options; the options built above set none.
juce::Component* MidiMappingComboLAF::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    return options.getParentComponent();
}

void MidiMappingComboLAF::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (Colours::controlBackground);
}

juce::Font MidiMappingComboLAF::getPopupMenuFont()
{
    return Fonts::extrabold (23.0f, 0.1f);
}

void MidiMappingComboLAF::getIdealPopupMenuItemSize (const juce::String& text, bool, int standardMenuItemHeight,
                                                     int& idealWidth, int& idealHeight)
{
    auto font = getPopupMenuFont();

    if (standardMenuItemHeight > 0)
    {
        // Shrinks the font so the item height is at least 1.3 times it. The 23-pixel font with a
        // standard height of 26 becomes 20.
        if (font.getHeight() > (float) standardMenuItemHeight / 1.3f)
            font.setHeight ((float) standardMenuItemHeight / 1.3f);

        idealHeight = standardMenuItemHeight;
    }
    else
    {
        // With no standard height, 23 × 1.3 = 29.9 rounds to an item height of 30.
        idealHeight = juce::roundToInt (font.getHeight() * 1.3f);
    }

    // The width is the text width plus one item height as padding.
    idealWidth = (int) std::ceil (font.getStringWidthFloat (text)) + idealHeight;
}

void MidiMappingComboLAF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool, bool isActive,
                                             bool isHighlighted, bool isTicked, bool, const juce::String& text,
                                             const juce::String&, const juce::Drawable*, const juce::Colour*)
{
    const auto r = area.reduced (1);

    if (isActive && isHighlighted)
    {
        g.setColour (Colours::popupBackground);
        g.fillRect (r);
    }

    g.setColour (isTicked ? Colours::blueText : Colours::whiteText);
    g.setFont (getPopupMenuFont().withHeight (juce::jmin (10000.0f, Percent::of ((float) r.getHeight(), 90.0f))));
    g.drawFittedText (text, ComboLAF::popupTextArea (area), juce::Justification::centred, 1);
}

} // namespace zarvel
