#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvel
{

/**
    The editor's default look: whatever control of the editor has no look of its own draws with it
    (pill-shaped text buttons and text editors, a plain title bar for document windows). Its scheme's
    widget background is the editor background.

    Every editor owns one and installs it as the process-wide default. Several editors can be open
    at once: the newest installed look is the default, and when a look is destroyed the newest
    remaining one takes over again, or JUCE's own look when none is left, so the default is never
    a destroyed look. Message thread only.
*/
class DefaultLAF : public juce::LookAndFeel_V4
{
public:
    DefaultLAF();
    ~DefaultLAF() override;

    /** Makes this look the process-wide default, as the newest installed one. */
    void install();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX,
                                     int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;

private:
    JUCE_DECLARE_NON_COPYABLE (DefaultLAF)
};

} // namespace zarvel
