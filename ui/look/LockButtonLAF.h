#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvel
{

/** The control panel's two lock-mode toggles, "Notes" and "Steps": a dark pill with a lock icon
    at its left (lit while on or pressed) and the text ending at 85 % of the width (lit while on
    or under the mouse). */
class LockButtonLAF : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
};

} // namespace zarvel
