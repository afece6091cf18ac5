/*
 * Checks the editor's, header's and bottom bar's layouts against tables of expected bounds at four
 * window sizes, and checks that degenerate sizes give no negative extents. Each table row gives a
 * size and the rectangles forSize must return for it. The header and bottom rows use the heights
 * of the editor's header and bottom bands at the same window size (67 and 79 at 1024 x 768).
 * Integer rectangles are compared as strings through show and float ones through near, and
 * SCOPED_TRACE names the size in every failure.
 */
#include "BottomLayout.h"
#include "EditorLayout.h"
#include "HeaderLayout.h"
#include <gtest/gtest.h>

using namespace zarvel;

namespace
{
using R = juce::Rectangle<int>;

// Comparing the toString output lets EXPECT_EQ print both whole rectangles when any edge differs.
std::string show (R r) { return r.toString().toStdString(); }

::testing::AssertionResult near (juce::Rectangle<float> a, juce::Rectangle<float> b)
{
    // An absolute tolerance of 0.001 on each of x, y, width and height absorbs float rounding in
    // the percentage arithmetic while still catching a drift of a pixel.
    const auto close = [] (float x, float y) { return std::abs (x - y) < 1.0e-3f; };

    if (close (a.getX(), b.getX()) && close (a.getY(), b.getY()) && close (a.getWidth(), b.getWidth()) && close (a.getHeight(), b.getHeight()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << a.toString() << " is not " << b.toString();
}

// One row per window size, each R being x, y, width, height. At 1024 x 768 the bands stack as 7 +
// 67 + 119 + 496 + 79 = 768. At 1023 x 767 the pixel lost in height comes out of the control panel
// (119 becomes 118).
struct EditorCase
{
    int w, h;
    R topMask, header, controlPanel, pages, bottom, side, small, info, toggle, fastPresets, card;
};

// 1024 x 768 and 820 x 615 are the worked examples; the odd sizes truncate every share.
const EditorCase editorCases[] = {
    { 1024, 768, { 0, 0, 1024, 7 }, { 0, 7, 1024, 67 }, { 0, 74, 1024, 119 }, { 0, 193, 1024, 496 }, { 0, 689, 1024, 79 }, { 615, 76, 402, 685 }, { 384, 76, 256, 115 }, { 273, 172, 478, 452 }, { 25, 719, 76, 19 }, { 134, 693, 756, 75 }, { 7, 187, 1010, 502 } },
    { 820, 615, { 0, 0, 820, 6 }, { 0, 6, 820, 54 }, { 0, 60, 820, 95 }, { 0, 155, 820, 397 }, { 0, 552, 820, 63 }, { 492, 61, 322, 548 }, { 308, 61, 205, 92 }, { 218, 138, 384, 362 }, { 20, 576, 61, 15 }, { 107, 555, 606, 60 }, { 6, 150, 808, 403 } },
    { 1023, 767, { 0, 0, 1023, 7 }, { 0, 7, 1023, 67 }, { 0, 74, 1023, 118 }, { 0, 192, 1023, 496 }, { 0, 688, 1023, 79 }, { 614, 76, 402, 684 }, { 384, 76, 255, 115 }, { 273, 172, 477, 451 }, { 25, 718, 76, 19 }, { 134, 692, 755, 75 }, { 7, 186, 1009, 502 } },
    { 256, 192, { 0, 0, 256, 1 }, { 0, 1, 256, 16 }, { 0, 17, 256, 29 }, { 0, 46, 256, 127 }, { 0, 173, 256, 19 }, { 154, 19, 101, 172 }, { 96, 19, 64, 28 }, { 68, 43, 120, 113 }, { 6, 180, 19, 5 }, { 33, 174, 190, 18 }, { 1, 46, 254, 127 } },
};

// Worked row at 1024: undo ends at 741 where panic starts, and panic ends at 812 where learn
// starts. Presets, settings and collapse are 27-pixel squares at 893, 930 and 967, ten pixels
// apart.
struct HeaderCase
{
    int w, h;
    R logo, keyboardMode, slider, label, undo, panic, learn, presets, settings, collapse, badge;
    int logoIndent, keyboardIndent, presetsIndent, settingsIndent, collapseIndent;
};

// The header's sizes at the four window sizes above.
const HeaderCase headerCases[] = {
    { 1024, 67, { 20, 4, 122, 60 }, { 300, 19, 47, 29 }, { 445, 16, 133, 35 }, { 578, 16, 71, 35 }, { 659, 20, 82, 27 }, { 741, 20, 71, 27 }, { 812, 20, 51, 27 }, { 893, 20, 27, 27 }, { 930, 20, 27, 27 }, { 967, 20, 27, 27 }, { 379, 22, 22, 22 }, 4, 29, 6, 102, 6 },
    { 820, 54, { 16, 4, 98, 48 }, { 240, 15, 38, 24 }, { 357, 13, 106, 28 }, { 463, 13, 57, 28 }, { 528, 16, 64, 22 }, { 592, 16, 57, 22 }, { 649, 16, 41, 22 }, { 714, 16, 22, 22 }, { 744, 16, 22, 22 }, { 774, 16, 22, 22 }, { 303, 18, 18, 18 }, 3, 24, 5, 82, 5 },
    { 1023, 67, { 20, 4, 122, 60 }, { 300, 19, 47, 29 }, { 445, 16, 132, 35 }, { 577, 16, 71, 35 }, { 658, 20, 82, 27 }, { 740, 20, 71, 27 }, { 811, 20, 51, 27 }, { 892, 20, 27, 27 }, { 929, 20, 27, 27 }, { 966, 20, 27, 27 }, { 379, 22, 22, 22 }, 4, 29, 6, 102, 6 },
    { 256, 16, { 5, 1, 30, 14 }, { 72, 3, 14, 10 }, { 111, 3, 33, 10 }, { 144, 3, 17, 10 }, { 163, 3, 16, 10 }, { 179, 3, 17, 10 }, { 196, 3, 12, 10 }, { 215, 3, 10, 10 }, { 227, 3, 10, 10 }, { 239, 3, 10, 10 }, { 90, 4, 7, 7 }, 0, 10, 1, 25, 1 },
};

struct BottomCase
{
    int w, h;
    R exportButton, shiftLeft, shiftRight, transposeDown, transposeUp;
    std::array<R, 5> octaves;
    juce::Rectangle<float> octaveBackdrop;
    float corner;
    juce::Rectangle<float> exportBackdrop;
};

// At 1024 the octave buttons step by 96 with width 76, and the backdrop reaches 5 pixels past the
// first and last. The backdrop corner is half its height in every row (39 / 2 = 19.5, 31 / 2 =
// 15.5, 11 / 2 = 5.5). The export backdrop's negative y lets it rise above the bar.
const BottomCase bottomCases[] = {
    { 1024, 79, { 918, -1, 49, 49 }, { 173, 22, 27, 35 }, { 213, 22, 27, 35 }, { 803, 22, 27, 35 }, { 843, 22, 27, 35 }, { { { 290, 20, 76, 39 }, { 386, 20, 76, 39 }, { 482, 20, 76, 39 }, { 578, 20, 76, 39 }, { 674, 20, 76, 39 } } }, { 285, 20, 470, 39 }, 19.5f, { 858, -61, 139, 147 } },
    { 820, 63, { 735, -1, 37, 37 }, { 139, 18, 22, 27 }, { 171, 18, 22, 27 }, { 642, 18, 22, 27 }, { 674, 18, 22, 27 }, { { { 233, 16, 61, 31 }, { 310, 16, 61, 31 }, { 387, 16, 61, 31 }, { 464, 16, 61, 31 }, { 541, 16, 61, 31 } } }, { 229, 16, 377, 31 }, 15.5f, { 689, -47, 105, 111 } },
    { 1023, 79, { 917, -1, 49, 49 }, { 173, 22, 27, 35 }, { 213, 22, 27, 35 }, { 802, 22, 27, 35 }, { 842, 22, 27, 35 }, { { { 290, 20, 76, 39 }, { 386, 20, 76, 39 }, { 482, 20, 76, 39 }, { 578, 20, 76, 39 }, { 674, 20, 76, 39 } } }, { 285, 20, 470, 39 }, 19.5f, { 857, -61, 139, 147 } },
    { 256, 19, { 231, 0, 11, 11 }, { 42, 5, 6, 9 }, { 51, 5, 6, 9 }, { 204, 5, 6, 9 }, { 213, 5, 6, 9 }, { { { 69, 4, 21, 11 }, { 94, 4, 21, 11 }, { 119, 4, 21, 11 }, { 144, 4, 21, 11 }, { 169, 4, 21, 11 } } }, { 68, 4, 123, 11 }, 5.5f, { 218, -13, 31, 33 } },
};
} // namespace

TEST (Layout, EditorAtEverySize)
{
    for (const auto& c : editorCases)
    {
        SCOPED_TRACE (std::to_string (c.w) + " x " + std::to_string (c.h));
        const auto l = EditorLayout::forSize (c.w, c.h);

        EXPECT_EQ (show (l.mask), show ({ 0, 0, c.w, c.h }));
        EXPECT_EQ (show (l.topMask), show (c.topMask));
        EXPECT_EQ (show (l.header), show (c.header));
        EXPECT_EQ (show (l.controlPanel), show (c.controlPanel));
        EXPECT_EQ (show (l.pages), show (c.pages));
        EXPECT_EQ (show (l.bottom), show (c.bottom));
        EXPECT_EQ (show (l.sidePanel), show (c.side));
        EXPECT_EQ (show (l.smallPanel), show (c.small));
        EXPECT_EQ (show (l.infoPanel), show (c.info));
        EXPECT_EQ (show (l.fastPresetsToggle), show (c.toggle));
        EXPECT_EQ (show (l.fastPresets), show (c.fastPresets));
        EXPECT_EQ (show (l.card), show (c.card));

        // The bands tile the window from top to bottom.
        EXPECT_EQ (l.pages.getBottom(), l.bottom.getY());
        // The bottom band ends exactly at the window's height, so truncation leaves no row
        // uncovered.
        EXPECT_EQ (l.bottom.getBottom(), c.h);

        // Hidden places: outside the right edge, behind the header, above the top, below the bottom.
        EXPECT_EQ (show (l.sidePanelHidden()), show (c.side.withX (c.w)));
        // Each hidden place is checked by one edge. The side panel keeps its size with x moved to
        // the window width. The small panel's bottom meets the header's, the small and info panels
        // end at the top edge, and the fast presets start at the window height.
        EXPECT_EQ (l.smallPanelBehindHeader().getBottom(), c.header.getBottom());
        EXPECT_EQ (l.smallPanelAbove().getBottom(), 0);
        EXPECT_EQ (l.infoPanelHidden().getBottom(), 0);
        EXPECT_EQ (show (l.fastPresetsHidden()), show (c.fastPresets.withY (c.h)));
    }
}

TEST (Layout, DegenerateSizesGiveNoNegativeSizes)
{
    // Zero, one pixel, a negative width, and a narrow tall window. Only widths and heights are
    // checked here, not positions or overlap.
    for (auto [w, h] : { std::pair { 0, 0 }, { 1, 1 }, { -5, 3 }, { 3, 200 } })
    {
        const auto l = EditorLayout::forSize (w, h);

        for (auto r : { l.topMask, l.header, l.controlPanel, l.pages, l.bottom, l.sidePanel, l.smallPanel, l.infoPanel,
                        l.fastPresetsToggle, l.fastPresets, l.card })
            EXPECT_TRUE (r.getWidth() >= 0 && r.getHeight() >= 0) << w << " x " << h << ": " << show (r);

        const auto header = HeaderLayout::forSize (w, h);
        const auto bottom = BottomLayout::forSize (w, h);

        // Only these header and bottom-bar rectangles are checked for degenerate sizes.
        for (auto r : { header.undo, header.panic, header.learn, header.presets, bottom.shiftLeft, bottom.octaves[4] })
            EXPECT_TRUE (r.getWidth() >= 0 && r.getHeight() >= 0) << w << " x " << h << ": " << show (r);
    }
}

TEST (Layout, HeaderAtEverySize)
{
    for (const auto& c : headerCases)
    {
        SCOPED_TRACE (std::to_string (c.w) + " x " + std::to_string (c.h));
        const auto l = HeaderLayout::forSize (c.w, c.h);

        EXPECT_EQ (show (l.logo), show (c.logo));
        EXPECT_EQ (show (l.keyboardMode), show (c.keyboardMode));
        EXPECT_EQ (show (l.tempoSlider), show (c.slider));
        EXPECT_EQ (show (l.tempoLabel), show (c.label));
        EXPECT_EQ (show (l.undo), show (c.undo));
        EXPECT_EQ (show (l.panic), show (c.panic));
        EXPECT_EQ (show (l.learn), show (c.learn));
        EXPECT_EQ (show (l.presets), show (c.presets));
        EXPECT_EQ (show (l.settings), show (c.settings));
        EXPECT_EQ (show (l.collapse), show (c.collapse));
        EXPECT_EQ (show (l.badge), show (c.badge));
        EXPECT_EQ (l.logoIndent, c.logoIndent);
        EXPECT_EQ (l.keyboardModeIndent, c.keyboardIndent);
        EXPECT_EQ (l.presetsIndent, c.presetsIndent);
        EXPECT_EQ (l.settingsIndent, c.settingsIndent);
        EXPECT_EQ (l.collapseIndent, c.collapseIndent);
    }
}

TEST (Layout, BottomBarAtEverySize)
{
    for (const auto& c : bottomCases)
    {
        SCOPED_TRACE (std::to_string (c.w) + " x " + std::to_string (c.h));
        const auto l = BottomLayout::forSize (c.w, c.h);

        EXPECT_EQ (show (l.exportButton), show (c.exportButton));
        EXPECT_EQ (show (l.shiftLeft), show (c.shiftLeft));
        EXPECT_EQ (show (l.shiftRight), show (c.shiftRight));
        EXPECT_EQ (show (l.transposeDown), show (c.transposeDown));
        EXPECT_EQ (show (l.transposeUp), show (c.transposeUp));

        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ (show (l.octaves[i]), show (c.octaves[i])) << "octave button " << i;

        EXPECT_TRUE (near (l.octaveBackdrop, c.octaveBackdrop));
        // EXPECT_FLOAT_EQ allows only a few units in the last place, stricter than near's 0.001.
        EXPECT_FLOAT_EQ (l.octaveBackdropCorner, c.corner);
        EXPECT_TRUE (near (l.exportBackdrop, c.exportBackdrop));
    }

    // Icons: 1 % of the width and 32 % of the height off a shift button, 25 % and 30 % off a
    // transpose button.
    EXPECT_TRUE (near (BottomLayout::shiftIconArea ({ 173, 22, 27, 35 }), { 173.27f, 33.2f, 26.46f, 12.6f }));
    // Worked: 843 + 0.25 × 27 = 849.75 and 27 × 0.5 = 13.5 across, then 22 + 0.30 × 35 = 32.5 and
    // 35 × 0.4 = 14 down, so each margin is taken off both sides.
    EXPECT_TRUE (near (BottomLayout::transposeIconArea ({ 843, 22, 27, 35 }), { 849.75f, 32.5f, 13.5f, 14.0f }));
}
