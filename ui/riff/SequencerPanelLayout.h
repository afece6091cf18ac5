#pragma once

#include <juce_graphics/juce_graphics.h>
#include <array>

namespace zarvel
{

/**
    Where a riff's page puts its controls at one page size: three columns, the left one with note
    length, shuffle, steps and loop, root notes, tie and sustain; the middle one with the key strip,
    the loop range bar, then the range slider, the step view and the pitch scroll bar side by side,
    the density labels below; the right one with the four edit pages, each followed by its all-steps
    control. Every share is truncated to whole pixels before it is added; no size is negative.
*/
struct SequencerPanelLayout
{
    /** pageY is the page's y inside the editor: the density labels reach below the page by it. */
    static SequencerPanelLayout forSize (int width, int height, int pageY = 0);

    int width = 0, height = 0;
    int leftWidth = 0, middleWidth = 0, rightWidth = 0;

    /** The left column less its margins. */
    juce::Rectangle<int> leftColumn;

    juce::Rectangle<int> quantizeCombo, shuffleSlider, shuffleLabel;
    juce::Rectangle<int> stepsBox, loopBox;
    juce::Rectangle<int> rootNotesStepper, rootNotesSwitch, tieSwitch, sustainSwitch;

    std::array<juce::Rectangle<int>, 12> keyButtons;
    juce::Rectangle<int> rangeBar, rangeSlider, view, pitchScrollBar, labels;

    /** The square icon buttons and the wide text buttons that lie over them, pitch to density. */
    std::array<juce::Rectangle<int>, 4> modeButtons, labelModeButtons;
    juce::Rectangle<int> pitchBox, durationSlider, durationLabel, velocitySlider, velocityLabel;
    juce::Rectangle<int> densityStepsBox, densityResetButton, dividerMask;

    // What the page draws under its controls.
    juce::Rectangle<int> shuffleCaption, stepsCaption, loopCaption, tieCaption, sustainCaption;
    juce::Rectangle<int> rangeCaption, rangeCaptionArrow;
    juce::Rectangle<int> rootNotesBackdrop, rootNotesCaption, resetBackdrop;
};

} // namespace zarvel
