/*
 * Computes every control rectangle of a riff's page from its pixel size in one pass and returns
 * them in a fresh SequencerPanelLayout value. The left and right columns are sliced from top to
 * bottom out of percentage shares of the height, and each share is clipped to the height still
 * left. The middle column takes whatever width the two side columns leave. Captions and backdrops
 * are derived last, from the rectangles of the controls they sit under, so they must stay after
 * those controls in the function.
 */
#include "SequencerPanelLayout.h"
#include "Percent.h"

namespace zarvel
{

SequencerPanelLayout SequencerPanelLayout::forSize (int w, int h, int pageY)
{
    using Percent::size;
    using Percent::truncated;

    SequencerPanelLayout l;
    // w and h are replaced by their size() results here, so every share below is taken of these
    // values, not of the raw arguments.
    l.width = w = size (w);
    l.height = h = size (h);

    // Left column: eight rows, each cut from what is left.
    l.leftWidth = juce::jmin (truncated (w, 13.1f), w);
    // One margin, a share of the width, comes off each side of a side column. The left column's x
    // starts at it.
    const int margin = truncated (w, 1.2f);
    l.leftColumn = { margin, truncated (h, 2.0f), size (l.leftWidth - 2 * margin), size (h - truncated (h, 2.0f)) };
    // left is the height not yet given to a row. Because each pass adds the previous row before
    // storing the current one, rowsAbove ends as the sum of the first seven rows and lastRow as
    // the eighth.
    int left = l.leftColumn.getHeight(), rowsAbove = 0, lastRow = 0;
    std::array<int, 8> rows {};

    for (size_t i = 0; i < rows.size(); ++i)
    {
        // Rows alternate between 13.5% and 6.5% of the height. At h = 1000 they are 135, 65, 135,
        // … 65, together 800, which fits in the 980 left after the 2% top. rowsAbove is then 735
        // and lastRow is 65.
        const float p = i % 2 == 0 ? 13.5f : 6.5f;
        rows[i] = juce::jmin (truncated (h, p), left);
        left -= rows[i];
        rowsAbove += lastRow;
        lastRow = rows[i];
    }

    const int controlX = margin + truncated (w, 0.3f);
    const int controlWidth = size (l.leftWidth - 2 * margin);

    // The quantize combo is as tall as the second row.
    l.quantizeCombo = { controlX, truncated (h, 1.35f), controlWidth, rows[1] };
    l.shuffleSlider = { controlX, l.quantizeCombo.getBottom() + truncated (h, 10.0f), controlWidth, truncated (h, 1.8f) };
    // The label sits 5% of the height above the slider's top, so the slider must be placed first.
    l.shuffleLabel = { controlX, l.shuffleSlider.getY() - truncated (h, 5.0f), controlWidth, truncated (h, 4.0f) };

    const int boxWidth = juce::jmin (truncated (controlWidth, 49.0f), controlWidth);
    // At h = 1000 this is 20 + 735 + 2 - 440 = 317. The steps and loop boxes sit well above the
    // eighth row, whose height they take less 0.2% above and below.
    const int boxY = l.leftColumn.getY() + rowsAbove + truncated (h, 0.2f) - truncated (h, 44.0f);
    l.stepsBox = { controlX, boxY, boxWidth, size (lastRow - 2 * truncated (h, 0.2f)) };
    // The loop box has the steps box's size and y, pushed to the right edge of the control width.
    l.loopBox = l.stepsBox.withX (controlX + controlWidth - boxWidth);

    const int rootY = truncated (h, 43.0f);
    l.rootNotesStepper = { controlX, rootY + truncated (h, 0.35f) + truncated (h, 0.5f), controlWidth,
                           size (truncated (h, 5.0f) - 2 * truncated (h, 0.35f)) };

    // Right column: a mode row, then the all-steps control of that page, four times.
    l.rightWidth = juce::jmin (truncated (w, 13.1f), w - l.leftWidth);
    const int rx = w - l.rightWidth + margin;
    const int rw = size (l.rightWidth - 2 * margin);
    int rightLeft = h;
    // cut takes the next share of the height, clipped to what is left, and returns that share's
    // top, which is the height used before it. The calls whose result is dropped are gaps. At h =
    // 1000 the tops are 0, 150, 265, 425, 490, 650 and 715, and 185 is left after the last mode
    // row.
    auto cut = [&rightLeft, h] (float p) {
        const int piece = juce::jmin (truncated (h, p), rightLeft);
        rightLeft -= piece;
        return h - rightLeft - piece;
    };

    const int mode0 = cut (10.0f);
    cut (5.0f);
    const int pitchRow = cut (6.5f);
    cut (5.0f);
    const int mode1 = cut (10.0f);
    cut (6.0f);
    const int durationRow = cut (6.5f);
    const int mode2 = cut (10.0f);
    cut (6.0f);
    const int velocityRow = cut (6.5f);
    const int mode3 = cut (10.0f);
    // The last mode row's height is what cut actually gave it, which can be less than 10% when the
    // height runs short.
    const int mode3Height = h - rightLeft - mode3;
    // At h = 1000 this is min(185, 90) - 4 = 86.
    const int switchHeight = size (juce::jmin (rightLeft, truncated (h, 9.0f)) - 2 * truncated (h, 0.2f));

    const int modeHeight = truncated (h, 10.0f);
    // The mode buttons are squares as tall as a mode row, unless the column is narrower, and sit
    // flush with the column's right edge.
    const int mbW = juce::jmin (modeHeight, rw);
    const int mbX = rx + rw - mbW;
    const int modeYs[] = { mode0, mode1, mode2, mode3 };

    for (size_t i = 0; i < 4; ++i)
    {
        const int height = i == 3 ? mode3Height : juce::jmin (modeHeight, h - modeYs[i]);
        l.modeButtons[i] = { mbX, modeYs[i], mbW, size (height) };

        // The wide text buttons that lie over the square mode buttons.
        const int x = truncated (w, i == 0 ? 88.0f : 87.0f);
        // Each text button runs from its x to the right edge of its square button, so it covers
        // that button.
        l.labelModeButtons[i] = { x, modeYs[i], size (l.modeButtons[i].getRight() - x), size (height) };
    }

    const int valueX = rx - truncated (w, 1.0f);
    l.pitchBox = { valueX, pitchRow, rw, truncated (h, 6.5f) };
    l.durationSlider = { valueX, durationRow, rw, truncated (h, 1.8f) };
    l.durationLabel = { valueX + truncated (w, 0.5f), durationRow - truncated (h, 5.0f), rw, truncated (h, 4.0f) };
    l.velocitySlider = { valueX, velocityRow, rw, truncated (h, 1.8f) };
    l.velocityLabel = { valueX, velocityRow - truncated (h, 5.0f), rw, truncated (h, 4.0f) };

    // The density steps box is 3% of the width narrower than the column. The reset button fills
    // the rest, up to the velocity slider's right edge.
    l.densityStepsBox = { valueX, l.modeButtons[3].getBottom() + truncated (h, 5.5f), size (rw - truncated (w, 3.0f)),
                          l.velocitySlider.getHeight() + 2 * truncated (h, 2.0f) };
    l.densityResetButton = { l.densityStepsBox.getRight(), l.densityStepsBox.getY(),
                             size (l.velocitySlider.getRight() - l.densityStepsBox.getRight()), l.densityStepsBox.getHeight() };
    const int dividerOffset = truncated (w, 7.7f);
    l.dividerMask = { l.densityStepsBox.getX() + dividerOffset, l.densityStepsBox.getY(),
                      size (l.densityStepsBox.getWidth() - dividerOffset), l.densityStepsBox.getHeight() };

    // The switches take the right column's width, in the left column.
    l.tieSwitch = { controlX, truncated (h, 70.0f), rw, switchHeight };
    l.sustainSwitch = { controlX, truncated (h, 88.0f), rw, switchHeight };
    l.rootNotesSwitch = { controlX, rootY + truncated (h, 10.0f), rw, size (switchHeight - truncated (h, 1.0f)) };

    // Middle column: the key strip, the range bar, then the view between its two side strips.
    l.middleWidth = size (w - l.leftWidth - l.rightWidth);
    // The key strip and the range bar each take at most what is left. The view gets the remainder
    // less 6.6% of the height.
    const int keyHeight = juce::jmin (truncated (h, 7.0f), h);
    const int barHeight = juce::jmin (truncated (h, 10.0f), h - keyHeight);
    const int viewHeight = size (h - keyHeight - barHeight - truncated (h, 6.6f));
    const int side = truncated (w, 6.0f);
    // Each side strip is 6% of the width, clipped so that together they never exceed the middle
    // column.
    const int leftStrip = juce::jmin (side, l.middleWidth);
    const int rightStrip = juce::jmin (side, l.middleWidth - leftStrip);
    const int viewY = keyHeight + barHeight;
    const int inset = truncated (w, 1.5f);

    // This is integer division: at a middle width of 737 each key is 61 wide, and the last 5
    // pixels stay free.
    const int keyWidth = l.middleWidth / 12;

    for (size_t i = 0; i < l.keyButtons.size(); ++i)
        l.keyButtons[i] = { l.leftWidth + (int) i * keyWidth, truncated (h, 1.0f), keyWidth, keyHeight };

    // On the left the range bar is inset by the side share plus 5% of the middle width, and on the
    // right by the side share alone. Vertically it sits 3.7% of the height inside its row.
    l.rangeBar = { l.leftWidth + side + truncated (l.middleWidth, 5.0f), keyHeight + truncated (h, 3.7f),
                   size (l.middleWidth - 2 * side - truncated (l.middleWidth, 5.0f)), size (barHeight - 2 * truncated (h, 3.7f)) };
    l.rangeSlider = { l.leftWidth + inset, viewY + truncated (h, 2.8f), size (leftStrip - 2 * inset), size (viewHeight - truncated (h, 2.8f)) };
    l.view = { l.leftWidth + leftStrip, viewY, size (l.middleWidth - leftStrip - rightStrip), viewHeight };
    l.pitchScrollBar = { l.leftWidth + l.middleWidth - rightStrip + inset, viewY, size (rightStrip - 2 * inset), viewHeight };

    // The labels start 1% of the height under the view and end one gap above pageY + h.
    const int labelsInset = truncated (l.view.getWidth(), 5.0f);
    const int labelsGap = truncated (h, 1.0f);
    l.labels = { l.view.getX() + labelsInset, l.view.getBottom() + labelsGap, size (l.view.getWidth() - labelsInset),
                 size (pageY + h - l.view.getBottom() - 2 * labelsGap) };

    // Captions.
    l.shuffleCaption = { controlX + truncated (w, 0.1f), l.shuffleLabel.getY() + truncated (h, 0.5f), l.shuffleLabel.getWidth(), l.shuffleLabel.getHeight() };

    // A caption is 5% of the height tall, but never more than the left column's height less 15% of
    // the page height. The two captions split the left column, and the loop caption takes any odd
    // pixel.
    const int captionHeight = size (juce::jmin (truncated (h, 5.0f), l.leftColumn.getHeight() - truncated (h, 15.0f)));
    const int captionY = boxY - truncated (h, 1.0f) - captionHeight;
    const int half = juce::jmin (truncated (l.leftColumn.getWidth(), 50.0f), l.leftColumn.getWidth());
    l.stepsCaption = { l.leftColumn.getX(), captionY, half, captionHeight };
    l.loopCaption = { l.leftColumn.getX() + half, captionY, l.leftColumn.getWidth() - half, captionHeight };

    // above puts a caption 7% of the height over a switch's top, and makes it no taller than the
    // switch.
    auto above = [h] (juce::Rectangle<int> s) { return juce::Rectangle<int> (s.getX(), s.getY() - truncated (h, 7.0f), s.getWidth(), juce::jmin (truncated (h, 5.0f), s.getHeight())); };
    l.tieCaption = above (l.tieSwitch);
    l.sustainCaption = above (l.sustainSwitch);

    const int captionMargin = truncated (h, 2.0f);
    const int firstKey = l.keyButtons[0].getX();
    // The range caption spans from the first key's x to the view's x, which is the left strip. It
    // covers the range bar widened by 2% of the height above and below, and its arrow lies 1%
    // under it.
    l.rangeCaption = { juce::jmin (firstKey, l.view.getX()), l.rangeBar.getY() - captionMargin,
                       size (l.view.getX() - firstKey), l.rangeBar.getHeight() + 2 * captionMargin };
    l.rangeCaptionArrow = { l.rangeCaption.getX(), l.rangeCaption.getBottom() + truncated (h, 1.0f), l.rangeCaption.getWidth(), truncated (h, 1.0f) };

    l.rootNotesBackdrop = { controlX, rootY, controlWidth, truncated (h, 16.0f) };
    l.rootNotesCaption = l.rootNotesStepper.withY (l.rootNotesStepper.getBottom() + truncated (h, 0.2f));

    // The reset backdrop starts 2% of the height left of the density box's right edge, so it
    // overlaps the box, and it ends where the velocity slider ends.
    const int resetX = l.densityStepsBox.getRight() - truncated (h, 2.0f);
    l.resetBackdrop = { resetX, l.densityStepsBox.getY(), size (l.velocitySlider.getRight() - resetX), l.densityStepsBox.getHeight() };
    return l;
}

} // namespace zarvel
