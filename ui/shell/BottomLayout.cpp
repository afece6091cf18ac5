/*
 * Computes every bottom-bar rectangle from the bar's width and height in percentages. The bar's
 * band starts 12% of w from the left, with 24% of h above and below. The export square sits at its
 * right end, reaching above the top edge. The shift buttons are on the left, the transpose buttons
 * on the right, and five octave slots are in between. forSize() also returns the backdrop shapes
 * and the shadow offset that paint() uses, and the static helpers inset icons within buttons.
 */
#include "BottomLayout.h"
#include "Percent.h"

namespace zarvel
{

BottomLayout BottomLayout::forSize (int w, int h)
{
    using Percent::size;
    using Percent::truncated;

    BottomLayout l;
    w = size (w);
    h = size (h);

    const int left = truncated (w, 12.0f);
    const int b = truncated (h, 24.0f);
    const int a = size (h - 2 * b);
    juce::Rectangle<int> area { left, b, size (w - truncated (w, 2.2f) - left), a };

    const int ew = juce::jmin (area.getWidth(), truncated (w, 8.0f));
    const int e = truncated (h, 4.5f);
    const int side = a + 2 * e;
    // The export square's side is the band's height plus 4.5% of h on each side. Its y is
    // negative, so it reaches above the bar.
    l.exportButton = { area.getRight() - ew - e, -truncated (h, 2.0f), side, side };
    area.removeFromRight (ew);

    auto row = area.reduced (truncated (w, 5.0f), 0);
    const int k = truncated (h, 6.0f);
    const int buttonWidth = truncated (w, 2.7f);
    const int gap = truncated (w, 1.3f);
    // All four shift and transpose buttons share one vertical place: the band inset by 6% of h top
    // and bottom.
    const auto button = [&] (juce::Rectangle<int> r) { return r.withY (b + k).withHeight (size (a - 2 * k)); };

    l.shiftLeft = button (row.removeFromLeft (buttonWidth));
    row.removeFromLeft (gap);
    l.shiftRight = button (row.removeFromLeft (buttonWidth));
    l.transposeUp = button (row.removeFromRight (buttonWidth));
    row.removeFromRight (gap);
    l.transposeDown = button (row.removeFromRight (buttonWidth));

    row.reduce (truncated (w, 4.0f), 0);
    // Each of the five octave slots is 20% of the remaining row, taken from the left, so together
    // they fill the row, less truncation.
    const int slot = truncated (row.getWidth(), 20.0f);
    const int inset = truncated (w, 1.0f);
    const int oy = truncated (h, 3.0f);

    for (auto& octave : l.octaves)
        octave = row.removeFromLeft (slot).reduced (inset, 0).withY (b + oy).withHeight (size (a - 2 * oy));

    const auto& first = l.octaves[0];
    const int widen = truncated (first.getHeight(), 15.0f);
    // The backdrop spans from the first octave button to the fifth, widened on each side by 15% of
    // a button's height. Its corner of half the height makes it a pill.
    l.octaveBackdrop = juce::Rectangle<int>::leftTopRightBottom (first.getX() - widen, first.getY(),
                                                                 l.octaves[4].getRight() + widen, first.getBottom())
                           .toFloat();
    l.octaveBackdropCorner = Percent::of ((float) first.getHeight(), 50.0f);

    // The panel shape gets a square three times the export button's width, centred on the button,
    // moved left and up, then narrowed by 10% of the button's width on each side.
    const int square = truncated (l.exportButton.getWidth(), 300.0f);
    l.exportBackdrop = l.exportButton.withSizeKeepingCentre (square, square)
                           .translated (-truncated (w, 1.48f), -truncated (h, 15.0f))
                           .reduced (truncated (l.exportButton.getWidth(), 10.0f), 0)
                           .toFloat();

    l.shadowOffset = { truncated (w, 0.2f), truncated (h, 2.0f) };
    return l;
}

juce::Rectangle<float> BottomLayout::shiftIconArea (juce::Rectangle<int> button)
{
    const auto r = button.toFloat();
    // The insets on each side are 1% of the width and 32% of the height, which gives a wide, short
    // area for the chevrons.
    return r.reduced (Percent::of (r.getWidth(), 1.0f), Percent::of (r.getHeight(), 32.0f));
}

juce::Rectangle<float> BottomLayout::transposeIconArea (juce::Rectangle<int> button)
{
    const auto r = button.toFloat();
    return r.reduced (Percent::of (r.getWidth(), 25.0f), Percent::of (r.getHeight(), 30.0f));
}

} // namespace zarvel
