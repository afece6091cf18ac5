#pragma once

#include "Types.h"
#include <juce_graphics/juce_graphics.h>
#include <array>

namespace zarvel
{

/**
    The piano roll's geometry at one size: a key column at the left, one column per step and one
    row per pitch of the randomiser's pitch window, the highest pitch at the top. A pure function of
    the size, the steps count and the pitch window; the view, its step columns and its value bars
    map the pointer with it, and the view paints its cells from it.
*/
struct SequencerViewLayout
{
    static SequencerViewLayout forSize (int width, int height, int stepsCount, juce::Range<int> pitchWindow);

    int width = 0, height = 0;
    float keyWidth = 0.0f, stepWidth = 0.0f, rowHeight = 0.0f;
    int shownSteps = 0;
    int shownRows = 1; // never 0: the rows divide the height
    int topPitch = 0; // the pitch of row 0, the window's end

    /** The grid, the tie marks and the play-position band: from the key column to the right edge. */
    juce::Rectangle<int> overlay;

    /** Step c's column, empty from the steps count on. */
    std::array<juce::Rectangle<int>, Limits::maxSteps> columns {};

    /** The step column under x (view coordinates): -1 left of the first column, maxSteps far to the
        right; the caller limits it to the steps it has. */
    int columnAt (float x) const noexcept;

    /** The pitch of the row under y (view coordinates), or -1 above or below the view. */
    int pitchAt (float y) const noexcept;

    /** The row that shows a pitch (may lie outside 0 to shownRows - 1). */
    int rowOf (int pitch) const noexcept { return topPitch - pitch; }

    /** Rows tall enough for a note name each; else only the two ends are named. */
    bool labelsOnEveryRow() const noexcept;

    //==============================================================================
    /** C#, D#, F#, G# and A#. */
    static bool isBlackKey (int pitch) noexcept;

    /** A cell's grey: lighter inside the play range, darker on every other beat group (of 3 steps
        for the triplet lengths, else 4) and on black-key rows. */
    static juce::Colour cellColour (int column, const SequencerRange& range, NoteLength length, bool blackKey) noexcept;

    /** The key column's grey and the colour of the note names on it. */
    static juce::Colour keyColour (bool blackKey) noexcept;
    static juce::Colour keyTextColour (bool blackKey) noexcept;

    /** Steps per beat group shading for a note length. */
    static int beatGroup (NoteLength length) noexcept;
};

} // namespace zarvel
