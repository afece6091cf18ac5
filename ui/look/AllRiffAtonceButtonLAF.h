#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvel
{

/** The "ALL" toggle: a green glow behind it while on or pressed, green text while on or under the
    mouse, grey otherwise. */
class AllRiffAtonceButtonLAF : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
};

} // namespace zarvel
