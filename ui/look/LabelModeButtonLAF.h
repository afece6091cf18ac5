#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvel
{

/** The text-only edit-page labels: white when on or under the mouse, grey otherwise; no face. */
class LabelModeButtonLAF : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOver, bool isButtonDown) override;
};

} // namespace zarvel
