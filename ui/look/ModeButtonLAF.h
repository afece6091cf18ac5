#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvel
{

/** The page's edit-page buttons: a rounded face with the page's icon (chosen by the button's text)
    and, when lit (on or held), the blue face, the "on" icon and a glow. No text. */
class ModeButtonLAF : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool isMouseOver, bool isButtonDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override {}

    /** Where the icon goes in a button of this size. */
    static juce::Rectangle<int> iconArea (int width, int height);
};

} // namespace zarvel
