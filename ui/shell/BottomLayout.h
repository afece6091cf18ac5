#pragma once

#include <juce_graphics/juce_graphics.h>
#include <array>

namespace zarvel
{

/** Where the bottom bar puts its controls at one size, and the shapes it paints behind them. */
struct BottomLayout
{
    static BottomLayout forSize (int width, int height);

    /** The square handle of the MIDI drag-out; it reaches above the bar's top edge. */
    juce::Rectangle<int> exportButton;
    juce::Rectangle<int> shiftLeft, shiftRight, transposeDown, transposeUp;
    std::array<juce::Rectangle<int>, 5> octaves;

    /** Where an icon is fitted over its shift or transpose button. */
    static juce::Rectangle<float> shiftIconArea (juce::Rectangle<int> button);
    static juce::Rectangle<float> transposeIconArea (juce::Rectangle<int> button);

    /** The pill behind the five octave buttons, with its corner size. */
    juce::Rectangle<float> octaveBackdrop;
    float octaveBackdropCorner = 0.0f;

    /** Where the panel shape behind the export button is fitted. */
    juce::Rectangle<float> exportBackdrop;

    /** The offset of the shadow under the selected octave button. */
    juce::Point<int> shadowOffset;
};

} // namespace zarvel
