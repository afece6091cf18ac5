#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvel
{

/** A "Root Note" toggle drawn as an icon and a caption. The root-notes switch paints itself, so
    this look shows nowhere today; the page still attaches it to the switch. */
class RootNotesToggleLAF : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool isMouseOver, bool isButtonDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override {}
};

} // namespace zarvel
