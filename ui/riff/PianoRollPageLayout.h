#pragma once

#include <juce_graphics/juce_graphics.h>
#include <array>

namespace zarvel
{

/**
    Where a riff's page puts the piano roll and the controls built so far, at one page size: three
    columns, the left one with the steps and loop boxes, the middle one with the loop range bar over
    the step view and its pitch scroll bar, the right one with the four edit pages and the all-steps
    pitch. Every share is truncated to whole pixels before it is added; no size is negative.
*/
struct PianoRollPageLayout
{
    static PianoRollPageLayout forSize (int width, int height);

    int width = 0, height = 0;
    int leftWidth = 0, middleWidth = 0, rightWidth = 0;

    juce::Rectangle<int> rangeBar, view, pitchScrollBar;

    /** Left of the range bar: the caption naming the edit page's randomiser range. */
    juce::Rectangle<int> rangeCaption;

    juce::Rectangle<int> stepsBox, loopBox, stepsCaption, loopCaption;

    /** The four edit pages' buttons, pitch to density, and the all-steps pitch box. */
    std::array<juce::Rectangle<int>, 4> modeButtons;
    juce::Rectangle<int> pitchBox;
};

} // namespace zarvel
