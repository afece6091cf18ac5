/*
 * Computes the header's child rectangles from shares of its size. A central row holds the tempo
 * slider at its centre and the tempo label to the slider's right. A strip of square buttons is
 * filled inward from the row's right end. The keyboard-mode button and the badge sit left of the
 * slider. The indent fields are sizes handed back alongside the boxes.
 */
#include "HeaderLayout.h"
#include "Percent.h"

namespace zarvel
{

HeaderLayout HeaderLayout::forSize (int w, int h)
{
    using Percent::size;
    using Percent::truncated;

    HeaderLayout l;
    w = size (w);
    h = size (h);

    const int logoHeight = truncated (h, 90.0f);
    // The logo is centred vertically by (h - logoHeight) / 2, then pushed down by a further share
    // of h.
    l.logo = { truncated (w, 2.0f), truncated (h, 2.0f) + (h - logoHeight) / 2, truncated (w, 12.0f), logoHeight };
    l.logoIndent = truncated (h, 6.0f);

    // The row of the tempo display and the text and icon buttons.
    const int a = truncated (w, 3.0f);
    const int b = truncated (h, 17.0f);
    const int c = truncated (h, 8.0f);
    // The row is inset b + c rows from both the top and the bottom.
    const juce::Rectangle<int> row { a, b + c, size (w - 2 * a), size ((h - 2 * b) - 2 * c) };

    const int sliderWidth = truncated (w, 13.0f);
    l.tempoSlider = { row.getX() + (row.getWidth() - sliderWidth) / 2, row.getY(), sliderWidth, row.getHeight() };
    l.tempoLabel = { l.tempoSlider.getRight(), row.getY(),
                     size (juce::jmin (truncated (w, 7.0f), row.getRight() - l.tempoSlider.getRight())), row.getHeight() };

    // The icon buttons are squares of side s, a little inside the row.
    const int d = truncated (h, 6.0f);
    const int s = size (row.getHeight() - 2 * d);
    const int stripY = row.getY() + d;

    // The button's right edge is 0.105 of w left of the slider, with the cast truncating. For
    // example, a slider at x 400, w 1000 and s 30 give 400 - 105 - 30 = 265.
    const int keyX = (int) ((float) l.tempoSlider.getX() - 0.105f * (float) w) - s;
    const int e = truncated (w, 1.0f);
    const int f = truncated (h, 2.0f);
    // The hit box grows by e on each side and by f above and below the s-square.
    l.keyboardMode = { keyX - e, stripY - f, s + 2 * e, s + 2 * f };
    l.keyboardModeIndent = l.keyboardMode.getHeight();

    // From the label to the row's end, filled from the right.
    juce::Rectangle<int> strip { l.tempoLabel.getRight(), stripY, size (row.getRight() - l.tempoLabel.getRight()), s };
    const int gap = truncated (w, 1.0f);
    l.collapse = strip.removeFromRight (s);
    strip.removeFromRight (gap);
    l.settings = strip.removeFromRight (s);
    strip.removeFromRight (gap);
    l.presets = strip.removeFromRight (s);
    strip.removeFromRight (truncated (w, 2.0f));
    // A gap is trimmed from the left so that undo does not touch the tempo label.
    strip.removeFromLeft (gap);
    strip.removeFromRight (gap);
    l.learn = strip.removeFromRight (truncated (w, 5.0f));
    l.panic = strip.removeFromRight (truncated (w, 7.0f));
    // Undo gets whatever is left after learn and panic, which may be nothing in a narrow header.
    l.undo = strip;

    l.collapseIndent = truncated (h, 10.0f);
    l.settingsIndent = truncated (w, 10.0f);
    l.presetsIndent = truncated (h, 10.0f);

    const int t = size (l.tempoSlider.getHeight() - truncated (h, 20.0f));
    // The badge is a square of side t, placed three sides to the left of the slider.
    l.badge = { l.tempoSlider.getX() - 3 * t, l.tempoSlider.getY() + truncated (h, 10.0f), t, t };

    return l;
}

} // namespace zarvel
