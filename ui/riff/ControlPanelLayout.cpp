/*
 * Works out where every child of the control panel goes, from the panel's width and height alone,
 * and keeps no state between calls. The centre group is built around one square cut from the dice:
 * every motion, reverse, lock-dice and erase square is a translated copy of it. The left column
 * stacks three lock rows within a shared height. The right part derives the infinity stepper, its
 * bevel and button, the active notes, fit-to-scale and scale menu from one rectangle. The top row
 * spaces the four riff buttons and ALL by one fixed step.
 */
#include "ControlPanelLayout.h"
#include "Percent.h"

namespace zarvel
{

ControlPanelLayout ControlPanelLayout::forSize (int w, int h)
{
    using Percent::size;
    using Percent::truncated;
    ControlPanelLayout l;
    const auto hf = (float) h;

    // Centre group: the dice, three motion buttons to its left, reverse, lock dice and erase to its right.
    const float d = juce::jmin (hf, Percent::of (hf, 60.0f));
    // The side of the dice is d less a further share of the height, so it stays below d.
    const int s = size ((int) (d - Percent::of (hf, 1.0f)));
    // Integer division puts any odd leftover pixel on the right and bottom of the dice.
    l.dice = { (w - s) / 2, (h - s) / 2, s, s };

    const int p = (int) (0.31f * d);
    // b is the dice shrunk by 31 % of d on every side, so it keeps the dice's centre. Every square
    // of the centre group is a copy of it and shares its size and height.
    const auto b = l.dice.reduced (p);
    const int near = truncated (w, 7.0f), apart = truncated (w, 4.0f);

    // The motion squares chain leftwards: the first is one near gap from b and each further one an
    // apart gap beyond it, so index 0 ends up leftmost.
    l.motion[2] = b.translated (-near, 0);
    l.motion[1] = l.motion[2].translated (-apart, 0);
    l.motion[0] = l.motion[1].translated (-apart, 0);
    l.motionIndent = { truncated (h, 7.0f), truncated (h, 7.0f), truncated (h, 5.5f) };

    // This mirrors the motion chain to the right of b: reverse, then lock dice, then erase.
    l.reverse = b.translated (near, 0);
    l.lockDice = l.reverse.translated (apart, 0);
    l.lockDiceIndent = truncated (l.lockDice.getHeight(), 25.0f);
    l.erase = l.lockDice.translated (apart, 0);
    l.eraseIndent = truncated (l.erase.getHeight(), 25.0f);

    // Left column: the lock controls.
    const int mx = truncated (w, 2.5f), my = truncated (h, 22.0f);
    // a starts as the panel less its margins. Both cuts from its left are clamped to its width,
    // and only its x and remaining width are used further down.
    R a { mx, my, size (w - 2 * mx), size (h - 2 * my) };
    a.removeFromLeft (juce::jmin (a.getWidth(), truncated (w, 0.5f)));
    const int c = juce::jmin (a.getWidth(), truncated (w, 7.0f));
    a.removeFromLeft (c);

    const int rowSpan = size (truncated (h, 73.0f));
    // row is about a third of rowSpan, truncated: a rowSpan of 300 gives 300 * 33.33 * 0.01 =
    // 99.99, so 99.
    const int row = (int) ((float) rowSpan * 33.33f * 0.01f);
    const int y0 = my - truncated (h, 15.0f);
    const int left = truncated (w, 1.0f);
    // Each row is clamped to what rowSpan has left after the rows above, so the three heights
    // never add up to more than rowSpan. The gaps between rows shift y and take nothing from
    // rowSpan.
    const int h1 = juce::jmin (rowSpan, row);
    l.resetLocks = { left, y0, juce::jmin (c, truncated (c, 60.0f)), h1 };
    const int h2 = juce::jmin (rowSpan - h1, row);
    l.lockNotes = { left, y0 + h1 + truncated (h, 4.0f), truncated (w, 10.0f), h2 };
    const int h3 = juce::jmin (rowSpan - h1 - h2, row);
    l.lockSteps = { left, y0 + h1 + h2 + truncated (h, 8.0f), l.lockNotes.getWidth(), h3 };

    // Right part: infinity, active notes, fit to scale and the scale menu.
    const int g = truncated (h, 3.0f);
    // r shares a's left edge and is g narrower than the margins at top and bottom.
    R r { a.getX(), my + g, a.getWidth(), size ((h - 2 * my) - 2 * g) };
    const int c2 = juce::jmin (r.getWidth(), truncated (w, 2.0f));
    r.setWidth (r.getWidth() - c2);

    const int n = truncated (h, 11.0f);
    // The stepper's x comes from shares of the panel width rather than from r; its width grows
    // with c2.
    l.infinityStepper = { truncated (w, 90.0f) - truncated (w, 7.0f), r.getY() + n, c2 + 2 * truncated (w, 7.0f), size (r.getHeight() - 2 * n) };
    l.stepperPixelsPerRange = Percent::of (hf, 90.0f);

    const auto& st = l.infinityStepper;
    const int bw = truncated (st.getWidth(), 55.0f), bh = truncated (st.getHeight(), 90.0f);
    // bevel7 is centred in the stepper, with any odd leftover pixel to the right and bottom.
    l.bevel7 = { st.getX() + (st.getWidth() - bw) / 2, st.getY() + (st.getHeight() - bh) / 2, bw, bh };

    const int x0 = (int) ((float) l.bevel7.getX() + Percent::of ((float) w, 0.4f));
    const int wI = juce::jmin (size (r.getWidth() - truncated (w, 3.0f)), truncated (w, 5.0f));
    l.infinityButton = R { x0, r.getY(), wI, r.getHeight() }.reduced (truncated (h, 3.0f), truncated (h, 15.0f));

    const int hb = size (r.getHeight() - 2 * truncated (h, 12.0f));
    const int e = size (r.getWidth() - truncated (w, 12.0f));
    // The product in double with the float constant: 820 gives 40, not 41.
    const int wb = juce::jmin (e, (int) ((double) w * 5.0 * (double) 0.01f));
    l.activeNotes = { a.getX() + e - truncated (w, 4.0f) - wb, (int) (hf - Percent::of (hf, 3.0f)) - hb, wb, hb };
    l.activeNotesPixelsPerRange = Percent::of (hf, 200.0f);

    // rest is used up from left to right: first the skip, then the fit button (never wider than
    // hb, so at most square), then the scale menu.
    int rest = r.getWidth();
    const int skip = juce::jmin (rest, truncated (w, 6.5f));
    rest -= skip;
    const int fitWidth = juce::jmin (rest, hb);
    rest -= fitWidth;
    l.fitToScale = { a.getX() + skip, l.activeNotes.getY(), fitWidth, hb };
    l.fitToScaleIndent = truncated (hb, 18.0f);
    // The scale menu starts at fit-to-scale's right edge and shares its top and height.
    l.scaleCombo = { l.fitToScale.getRight(), l.fitToScale.getY(), size (juce::jmin (rest, truncated (w, 15.0f)) - 2 * truncated (w, 1.0f)), hb };

    // Top row: the riff buttons and "ALL".
    const int side = size (truncated (h, 40.0f));
    const int step = truncated (w, 5.0f);

    for (size_t i = 0; i < l.riffButtons.size(); ++i)
        l.riffButtons[i] = { truncated (w, 13.0f) + (int) i * step, 0, side, side };

    // ALL sits one more step to the right of the fourth riff button.
    l.allButton = l.riffButtons[3].translated (step, 0);
    return l;
}

} // namespace zarvel
