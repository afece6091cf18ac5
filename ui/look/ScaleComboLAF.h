#pragma once

#include "Colours.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvel
{

/**
    The scale menu of the control panel: a pill with the scale name centred left of an arrow
    square, and a popup of up to six columns at least as wide as the box, which neither scrolls to
    nor preselects the current scale. The user-scale rows (ScalePopupItem) paint through
    drawPopupMenuBackground and drawPopupMenuItem too, so every row looks alike.
*/
class ScaleComboLAF : public juce::LookAndFeel_V4
{
public:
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

    juce::Colour labelTextColour = Colours::whiteText;
    juce::Colour backgroundColour = Colours::controlBackground;
    juce::Colour tickedTextColour = Colours::blueText;
};

} // namespace zarvel
