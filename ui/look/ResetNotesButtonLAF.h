#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvel
{

/** The control panel's reset-locks button: a dark pill with the reset icon, pressed or not. */
class ResetNotesButtonLAF : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};

} // namespace zarvel
