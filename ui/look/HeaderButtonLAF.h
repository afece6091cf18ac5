#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvel
{

/**
    Rounded text buttons that turn blue while toggled on (the header's Undo, Panic and Learn, the
    riff pages' key buttons), and image-fitted icon buttons drawn with no background at all.
    Hovering changes nothing.
*/
class HeaderButtonLAF : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    void drawDrawableButton (juce::Graphics&, juce::DrawableButton&, bool shouldDrawButtonAsHighlighted,
                             bool shouldDrawButtonAsDown) override;
};

} // namespace zarvel
