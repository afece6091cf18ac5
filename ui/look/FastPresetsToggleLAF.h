#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvel
{

/** The "Presets" toggle at the left of the bottom bar: its text, then its icon at the right end,
    both dimmed while the toggle is on or held. All of it is drawn with the background. */
class FastPresetsToggleLAF : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
};

} // namespace zarvel
