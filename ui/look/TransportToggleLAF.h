#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvel
{

/** A play and stop toggle: a rounded dark background (darker while held) with a play triangle
    while off and a stop square while on, and the text beside the symbol. */
class TransportToggleLAF : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
};

} // namespace zarvel
