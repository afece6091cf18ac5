/*
 * Computes every child rectangle of the editor for one window size from shares of the width and
 * height. Horizontal bands are stacked from the top, each clamped to the rows still free. The
 * pages band takes whatever lies between the control panel and the bottom bar. The open panels,
 * the toggle, the fast-preset bar and the card are then placed from those bands or from the whole
 * size.
 */
#include "EditorLayout.h"
#include "Percent.h"

namespace zarvel
{

EditorLayout EditorLayout::forSize (int w, int h)
{
    using Percent::size;
    using Percent::truncated;

    EditorLayout l;
    // w and h are overwritten so every later share is taken from the same values stored in width
    // and height.
    l.width = w = size (w);
    l.height = h = size (h);
    l.mask = { 0, 0, w, h };

    // Horizontal bands, each a share of the whole height and at most the rows still free.
    const int t = juce::jmin (truncated (h, 1.0f), h);
    // Each jmin caps a band at the rows left by those above it, so the four bands together never
    // take more than h rows.
    const int hh = juce::jmin (truncated (h, 8.8f), h - t);
    const int ch = juce::jmin (truncated (h, 15.5f), h - t - hh);
    const int bh = juce::jmin (truncated (h, 10.4f), h - t - hh - ch);

    l.topMask = { 0, 0, w, t };
    l.header = { 0, t, w, hh };
    l.controlPanel = { 0, t + hh, w, ch };
    // The bottom bar is anchored to the lower edge, so any rows left over go to pages.
    l.bottom = { 0, h - bh, w, bh };
    l.pages = { 0, t + hh + ch, w, size (h - t - hh - ch - bh) };

    const int y0 = truncated (h, 10.0f);
    const int p = juce::jmin (truncated (w, 40.0f), w);
    const int m = truncated (h, 1.0f);
    // The side panel's right edge is at w - m and its bottom at h - m, leaving a margin of m on
    // both.
    l.sidePanel = { w - p, y0, size (p - m), size (h - m - y0) };

    const int sw = truncated (w, 25.0f);
    const int sh = truncated (h, 15.0f);
    // Centred with integer halves: with w = 801 and sw = 200, x = 400 - 100 = 300.
    l.smallPanel = { w / 2 - sw / 2, y0, sw, sh };

    const int a = truncated (w, 26.7f);
    const int top = truncated (h, 22.5f);
    const int gap = truncated (h, 18.8f);
    l.infoPanel = { a, top, size (w - 2 * a), size (h - top - gap) };

    const auto& b = l.bottom;
    const int k = juce::jmin (truncated (w, 12.4f), b.getWidth());
    const int mx = truncated (w, 2.5f);
    const int my = truncated (h, 4.0f);
    l.fastPresetsToggle = { b.getX() + mx, b.getY() + my, size (k - 2 * mx), size (b.getHeight() - 2 * my) };

    const int fx = truncated (w, 13.1f);
    const int fy = truncated (h, 0.6f);
    l.fastPresets = { b.getX() + fx, b.getY() + fy, size (b.getWidth() - 2 * fx), size (b.getHeight() - fy) };

    const auto& pg = l.pages;
    const int ca = truncated (w, 0.78f);
    const int cb = truncated (h, 0.5f);
    const int cd = truncated (h, 0.4f);
    // The card reaches cb beyond pages above and below, then rises a further cd, so it overlaps
    // the control panel by cd + cb rows.
    l.card = { pg.getX() + ca, pg.getY() - cd - cb, size (pg.getWidth() - 2 * ca), size (pg.getHeight() + 2 * cb) };

    return l;
}

} // namespace zarvel
