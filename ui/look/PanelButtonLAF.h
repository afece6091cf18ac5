#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvel
{

/** The pill-shaped action buttons of the slide-in panels ("Save", "Set", "Clear Mappings"...):
    darker while held, the same whether toggled or not. */
class PanelButtonLAF : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
};

} // namespace zarvel
