/*
 * Computes the piano roll's geometry from the size, the steps count and the pitch window, and
 * answers pointer-to-column, pointer-to-pitch and shading questions from it. The view rebuilds it
 * on each resize.
 */
#include "SequencerViewLayout.h"
#include "Percent.h"
#include "Rounding.h"

namespace zarvel
{

SequencerViewLayout SequencerViewLayout::forSize (int w, int h, int stepsCount, juce::Range<int> pitchWindow)
{
    SequencerViewLayout l;
    l.width = juce::jmax (0, w);
    l.height = juce::jmax (0, h);
    // The key column takes 5 % of the width. At width 840 with 16 steps, keyWidth is 42 and
    // stepWidth is 798 / 16 = 49.875.
    l.keyWidth = Percent::of ((float) l.width, 5.0f);
    l.shownSteps = juce::jlimit (0, (int) Limits::maxSteps, stepsCount);
    // At least 1, even for a reversed window, since the height is divided by it.
    l.shownRows = juce::jmax (1, pitchWindow.getEnd() - pitchWindow.getStart() + 1);
    l.topPitch = pitchWindow.getEnd();

    const float stepsWidth = juce::jmax (0.0f, (float) l.width - l.keyWidth);
    l.stepWidth = l.shownSteps > 0 ? stepsWidth / (float) l.shownSteps : 0.0f;
    l.rowHeight = (float) l.height / (float) l.shownRows;

    juce::Rectangle<float> area (l.keyWidth, 0.0f, stepsWidth, (float) l.height);
    l.overlay = area.toNearestIntEdges();

    // The columns are cut one after another from the float area, then rounded edge by edge, so
    // neighbouring columns share an edge without gaps or overlap.
    for (int c = 0; c < l.shownSteps; ++c)
        l.columns[(size_t) c] = area.removeFromLeft (l.stepWidth).toNearestIntEdges();

    return l;
}

int SequencerViewLayout::columnAt (float x) const noexcept
{
    // The negated test also catches a step width of zero or NaN.
    if (! (stepWidth > 0.0f))
        return -1;

    // With keyWidth 42 and stepWidth 49.875, x 100 gives 58 / 49.875 = 1.16, so column 1.
    return Rounding::floored ((x - keyWidth) / stepWidth, -1, Limits::maxSteps);
}

int SequencerViewLayout::pitchAt (float y) const noexcept
{
    if (! (y >= 0.0f && y < (float) height) || ! (rowHeight > 0.0f))
        return -1;

    return topPitch - Rounding::floored (y / rowHeight, 0, shownRows - 1);
}

bool SequencerViewLayout::labelsOnEveryRow() const noexcept
{
    return rowHeight > Percent::of ((float) height, 5.0f);
}

bool SequencerViewLayout::isBlackKey (int pitch) noexcept
{
    // The double modulo keeps negative pitches in 0 to 11; for example, -1 maps to 11.
    return ((0x54A >> (((pitch % 12) + 12) % 12)) & 1) != 0;
}

int SequencerViewLayout::beatGroup (NoteLength length) noexcept
{
    const bool triplet = length == noteLength1_2T || length == noteLength1_4T || length == noteLength1_8T
        || length == noteLength1_16T || length == noteLength1_32T;
    return triplet ? 3 : 4;
}

juce::Colour SequencerViewLayout::cellColour (int column, const SequencerRange& range, NoteLength length, bool blackKey) noexcept
{
    float b = 0.6f;

    if (column >= (int) range.start && column <= (int) range.end)
        b = (column / beatGroup (length)) % 2 == 1 ? 0.96f - 0.1f : 0.96f;

    if (blackKey)
        b -= 0.1f;

    const auto level = (juce::uint8) Rounding::halfToEven (b * 255.0f, 0, 255);
    return juce::Colour (level, level, level);
}

juce::Colour SequencerViewLayout::keyColour (bool blackKey) noexcept
{
    return juce::Colour (blackKey ? 0xFF666666 : 0xFFE6E6E6);
}

juce::Colour SequencerViewLayout::keyTextColour (bool blackKey) noexcept
{
    return juce::Colour (blackKey ? 0xFFE6E6E6 : 0xFF1A1A1A);
}

} // namespace zarvel
