#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvel
{

/**
    A pill-shaped combo box with an arrow at its right end, and the popup menu that opens from it.
    While the popup shows, the box's bottom corners are square, so it sits on the popup, and the
    arrow takes its active image.
*/
class ComboLAF : public juce::LookAndFeel_V4
{
public:
    ComboLAF();

    juce::Colour textColour, tickedTextColour;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

    /** The box's outline: a pill, or with square bottom corners while its popup shows. */
    static juce::Path boxShape (float width, float height, bool popupShowing);

    /** Where a popup item's text goes: the item less one pixel all round, then less 5 % of
        that width (at most 5 pixels) on the left and on the right. */
    static juce::Rectangle<int> popupTextArea (juce::Rectangle<int> itemArea);
};

} // namespace zarvel
