#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zarvel
{

/** Where the header puts its controls at one size, with the image insets of its icon buttons. */
struct HeaderLayout
{
    static HeaderLayout forSize (int width, int height);

    juce::Rectangle<int> logo, keyboardMode, tempoSlider, tempoLabel;
    juce::Rectangle<int> undo, panic, learn, presets, settings, collapse;

    /** Image insets of the drawable buttons. */
    int logoIndent = 0, keyboardModeIndent = 0, presetsIndent = 0, settingsIndent = 0, collapseIndent = 0;

    /** The square the badge beside the tempo display is drawn into. */
    juce::Rectangle<int> badge;
};

} // namespace zarvel
