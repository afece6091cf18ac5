/*
 * Draws the scroll bar as a centred dark track with a narrower white thumb. The thumb is never
 * shorter than a tenth of the bar's height.
 */
#include "PitchScrollBarLAF.h"
#include "Colours.h"
#include "Percent.h"

namespace zarvel
{

void PitchScrollBarLAF::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int, int width, int, bool,
                                       int thumbStart, int thumbSize, bool, bool)
{
    const float w = (float) bar.getWidth(), h = (float) bar.getHeight();
    // For a 20-pixel-wide bar, the track is inset 7 on each side, so it is 6 wide with round ends.
    // The thumb is inset j = 7 (36 % of 20, truncated), also 6 wide.
    const float i = 0.35f * (float) width;
    const float trackWidth = juce::jmax (0.0f, w - 2.0f * i);

    g.setColour (Colours::editorBackground);
    g.fillRoundedRectangle (i, 0.0f, trackWidth, h, trackWidth * 0.5f);

    const int j = Percent::truncated (bar.getWidth(), 36.0f);
    g.setColour (Colours::controlWhite);
    g.fillRoundedRectangle ((float) (x + j), (float) thumbStart, (float) juce::jmax (0, width - 2 * j), (float) juce::jmax (0, thumbSize),
                            Percent::of (w, 14.0f));
}

int PitchScrollBarLAF::getMinimumScrollbarThumbSize (juce::ScrollBar& bar)
{
    return Percent::truncated (bar.getHeight(), 10.0f);
}

} // namespace zarvel
