/*
 * Computes the riff page's rectangles in one pass from its width and height, which are first
 * passed through size. The left column is cut first, then the right column, whose width is clamped
 * to what the left one leaves, and the middle column takes the rest. Every position adds up
 * truncated shares of the page or of a column, so the same size always gives the same layout.
 */
#include "PianoRollPageLayout.h"
#include "Percent.h"

namespace zarvel
{

PianoRollPageLayout PianoRollPageLayout::forSize (int w, int h)
{
    using Percent::size;
    using Percent::truncated;

    PianoRollPageLayout l;
    l.width = w = size (w);
    l.height = h = size (h);

    // Left column: the rows of its controls, each cut from what is left.
    l.leftWidth = juce::jmin (truncated (w, 13.1f), w);
    const int margin = truncated (w, 1.2f);
    const juce::Rectangle<int> leftArea { margin, truncated (h, 2.0f), size (l.leftWidth - 2 * margin), size (h - truncated (h, 2.0f)) };
    int left = leftArea.getHeight(), rowsAbove = 0, lastRow = 0;

    // Eight row shares are each clamped to what the column has left. Afterwards rowsAbove holds
    // the first seven rows and lastRow the eighth; rows past a full column are 0.
    for (float p : { 13.5f, 6.5f, 13.5f, 6.5f, 13.5f, 6.5f, 13.5f, 6.5f })
    {
        const int r = juce::jmin (truncated (h, p), left);
        left -= r;
        rowsAbove += lastRow;
        lastRow = r;
    }

    const int controlX = margin + truncated (w, 0.3f);
    const int controlWidth = size (l.leftWidth - 2 * margin);
    const int boxWidth = juce::jmin (truncated (controlWidth, 49.0f), controlWidth);
    // The boxes take the last row's position and height, then are lifted by a large share of the
    // page height.
    const int boxY = leftArea.getY() + rowsAbove + truncated (h, 0.2f) - truncated (h, 44.0f);
    l.stepsBox = { controlX, boxY, boxWidth, size (lastRow - 2 * truncated (h, 0.2f)) };
    // The loop box is the steps box moved to the right end of the control width.
    l.loopBox = l.stepsBox.withX (controlX + controlWidth - boxWidth);

    const int captionHeight = size (juce::jmin (truncated (h, 5.0f), leftArea.getHeight() - truncated (h, 15.0f)));
    // The captions sit one share of the height above the boxes.
    const int captionY = boxY - truncated (h, 1.0f) - captionHeight;
    const int half = juce::jmin (truncated (leftArea.getWidth(), 50.0f), leftArea.getWidth());
    l.stepsCaption = { leftArea.getX(), captionY, half, captionHeight };
    // The loop caption takes whatever the first half leaves, so an odd pixel goes to it.
    l.loopCaption = { leftArea.getX() + half, captionY, leftArea.getWidth() - half, captionHeight };

    // Right column: a mode row, then the all-steps control of that page, four times.
    l.rightWidth = juce::jmin (truncated (w, 13.1f), w - l.leftWidth);
    const int rx = w - l.rightWidth + margin;
    const int rw = size (l.rightWidth - 2 * margin);
    const int modeHeight = truncated (h, 10.0f);
    const int modeRight = rx + rw;
    // Each y adds one mode row plus the gaps and control row under it, so the four sections stack.
    const int y1 = modeHeight + truncated (h, 5.0f) + truncated (h, 6.5f) + truncated (h, 5.0f);
    const int y2 = y1 + modeHeight + truncated (h, 6.0f) + truncated (h, 6.5f);
    const int y3 = y2 + modeHeight + truncated (h, 6.0f) + truncated (h, 6.5f);
    const int ys[] = { 0, y1, y2, y3 };

    for (size_t i = 0; i < 4; ++i)
    {
        // The wide text buttons that lie over the square mode buttons.
        const int x = truncated (w, i == 0 ? 88.0f : 87.0f);
        // Only the last button is clamped, to the page's bottom.
        const int height = i == 3 ? size (juce::jmin (modeHeight, h - y3)) : modeHeight;
        l.modeButtons[i] = { x, ys[i], size (modeRight - x), height };
    }

    // The pitch box sits in the first section, right under the pitch mode row.
    l.pitchBox = { rx - truncated (w, 1.0f), modeHeight + truncated (h, 5.0f), rw, truncated (h, 6.5f) };

    // Middle column: the key strip, the range bar, then the view between its two side strips.
    l.middleWidth = size (w - l.leftWidth - l.rightWidth);
    const int keyHeight = juce::jmin (truncated (h, 7.0f), h);
    const int barHeight = truncated (h, 10.0f);
    const int viewHeight = size (h - keyHeight - barHeight - truncated (h, 6.6f));
    const int side = truncated (w, 6.0f);
    const int leftStrip = juce::jmin (side, l.middleWidth);
    // Clamping the right strip to what the left one leaves keeps the two within the middle width.
    const int rightStrip = juce::jmin (side, l.middleWidth - leftStrip);
    const int viewY = keyHeight + barHeight;
    const int inset = truncated (w, 1.5f);

    // The range bar is inset by the full side share at both ends, plus a further share at the
    // left, and sits within its band vertically.
    l.rangeBar = { l.leftWidth + side + truncated (l.middleWidth, 5.0f), keyHeight + truncated (h, 3.7f),
                   size (l.middleWidth - 2 * side - truncated (l.middleWidth, 5.0f)), size (barHeight - 2 * truncated (h, 3.7f)) };
    l.view = { l.leftWidth + leftStrip, viewY, size (l.middleWidth - leftStrip - rightStrip), viewHeight };
    // The scroll bar fills the right strip less an inset on each side.
    l.pitchScrollBar = { l.leftWidth + l.middleWidth - rightStrip + inset, viewY, size (rightStrip - 2 * inset), viewHeight };

    const int captionMargin = truncated (h, 2.0f);
    // The caption fills the gap between the left column and the view, reaching captionMargin above
    // and below the bar.
    l.rangeCaption = { juce::jmin (l.leftWidth, l.view.getX()), l.rangeBar.getY() - captionMargin,
                       size (l.view.getX() - l.leftWidth), l.rangeBar.getHeight() + 2 * captionMargin };
    return l;
}

} // namespace zarvel
