// A riff page's layout as a function of its size: the two worked sizes of the editor (pages of
// 1024 x 496 at y 193 and 820 x 397 at y 155), and odd sizes where shares run out.
#include "SequencerPanelLayout.h"
#include <gtest/gtest.h>

using zarvel::SequencerPanelLayout;
using R = juce::Rectangle<int>;

namespace
{
// One worked size: the arguments given to forSize, then the rectangle each checked control must
// get, as x, y, width and height.
struct Expected
{
    // The page's width and height, and its top within the editor, passed in that order to forSize.
    int w, h, pageY;
    // The fields follow the order of the brace lists in sizes, so a field added here needs its
    // rectangle added at the same place in both rows.
    R combo, shuffle, shuffleLabel, steps, loop, stepper, rootSwitch, tie, sustain;
    R key0, key11, rangeBar, rangeSlider, view, scrollBar, labels;
    R mode0, mode3, label0, label1, pitchBox, duration, durationLabel, velocity, velocityLabel;
    R densitySteps, reset, divider;
};

// Both rows list the same controls at two scales. The keys show the rule checked below: key 0 at x
// 134 and key 11 at x 827 lie 693 = 11 × 63 apart, eleven keys of width 63 side by side.
const Expected sizes[] = {
    { 1024, 496, 193, { 15, 6, 110, 32 }, { 15, 87, 110, 8 }, { 15, 63, 110, 19 }, { 15, 151, 53, 32 }, { 72, 151, 53, 32 }, { 15, 216, 110, 22 }, { 15, 262, 110, 40 }, { 15, 347, 110, 44 }, { 15, 436, 110, 44 }, { 134, 4, 63, 34 }, { 827, 4, 63, 34 }, { 232, 52, 597, 13 }, { 149, 96, 31, 368 }, { 195, 83, 634, 381 }, { 844, 83, 31, 381 }, { 226, 468, 603, 217 }, { 963, 0, 49, 49 }, { 963, 349, 49, 49 }, { 901, 0, 111, 49 }, { 890, 129, 122, 49 }, { 892, 73, 110, 32 }, { 892, 207, 110, 8 }, { 897, 183, 110, 19 }, { 892, 317, 110, 8 }, { 892, 293, 110, 19 }, { 892, 425, 80, 26 }, { 972, 425, 30, 26 }, { 970, 425, 2, 26 } },
    { 820, 397, 155, { 11, 5, 89, 25 }, { 11, 69, 89, 7 }, { 11, 50, 89, 15 }, { 11, 120, 43, 25 }, { 57, 120, 43, 25 }, { 11, 172, 89, 17 }, { 11, 209, 89, 32 }, { 11, 277, 89, 35 }, { 11, 349, 89, 35 }, { 107, 3, 50, 27 }, { 657, 3, 50, 27 }, { 186, 41, 478, 11 }, { 119, 77, 25, 294 }, { 156, 66, 508, 305 }, { 676, 66, 25, 305 }, { 181, 374, 483, 175 }, { 772, 0, 39, 39 }, { 772, 276, 39, 39 }, { 721, 0, 90, 39 }, { 713, 102, 98, 39 }, { 714, 58, 89, 25 }, { 714, 164, 89, 7 }, { 718, 145, 89, 15 }, { 714, 251, 89, 7 }, { 714, 232, 89, 15 }, { 714, 336, 65, 21 }, { 779, 336, 24, 21 }, { 777, 336, 2, 21 } },
};
} // namespace

TEST (SequencerPanelLayout, WorkedSizes)
{
    for (const auto& e : sizes)
    {
        // The layout depends only on these three numbers, so no component has to be built.
        const auto l = SequencerPanelLayout::forSize (e.w, e.h, e.pageY);
        // Each pair holds what forSize gave and what the row expects. Its index is printed on
        // failure, so the order here names the failing control.
        const std::pair<R, R> cases[] = {
            { l.quantizeCombo, e.combo },
            { l.shuffleSlider, e.shuffle },
            { l.shuffleLabel, e.shuffleLabel },
            { l.stepsBox, e.steps },
            { l.loopBox, e.loop },
            { l.rootNotesStepper, e.stepper },
            { l.rootNotesSwitch, e.rootSwitch },
            { l.tieSwitch, e.tie },
            { l.sustainSwitch, e.sustain },
            { l.keyButtons[0], e.key0 },
            { l.keyButtons[11], e.key11 },
            { l.rangeBar, e.rangeBar },
            { l.rangeSlider, e.rangeSlider },
            { l.view, e.view },
            { l.pitchScrollBar, e.scrollBar },
            { l.labels, e.labels },
            { l.modeButtons[0], e.mode0 },
            { l.modeButtons[3], e.mode3 },
            { l.labelModeButtons[0], e.label0 },
            { l.labelModeButtons[1], e.label1 },
            { l.pitchBox, e.pitchBox },
            { l.durationSlider, e.duration },
            { l.durationLabel, e.durationLabel },
            { l.velocitySlider, e.velocity },
            { l.velocityLabel, e.velocityLabel },
            { l.densityStepsBox, e.densitySteps },
            { l.densityResetButton, e.reset },
            { l.dividerMask, e.divider },
        };

        // Comparing strings makes a failing check print both rectangles in full.
        for (size_t i = 0; i < std::size (cases); ++i)
            EXPECT_EQ (cases[i].first.toString(), cases[i].second.toString()) << e.w << " x " << e.h << ", row " << i;

        // Equal keys, the spare pixels at the right end; the text buttons cover the icon buttons.
        for (size_t k = 1; k < l.keyButtons.size(); ++k)
            EXPECT_EQ (l.keyButtons[k].getX(), l.keyButtons[k - 1].getRight());

        // Every key gets the same whole width, and fewer than 12 pixels are left over: with keys
        // of 63, middleWidth lies between 756 and 767.
        EXPECT_LT (l.middleWidth - 12 * l.keyButtons[0].getWidth(), 12);

        // Each of the four text buttons must enclose the icon button under it, so a press on
        // either reaches the label.
        for (size_t m = 0; m < 4; ++m)
            EXPECT_TRUE (l.labelModeButtons[m].contains (l.modeButtons[m])) << m;
    }
}

// Sizes from twice the large worked size down to zero, where the fixed margins no longer fit.
TEST (SequencerPanelLayout, SmallPagesGiveNoNegativeSizes)
{
    for (auto [w, h] : { std::pair { 2048, 992 }, std::pair { 256, 124 }, std::pair { 40, 20 }, std::pair { 10, 5 }, std::pair { 0, 0 } })
    {
        // No page y is given here; only the sizes are checked, not the positions.
        const auto l = SequencerPanelLayout::forSize (w, h);
        std::vector<R> all { l.quantizeCombo, l.shuffleSlider, l.stepsBox, l.loopBox, l.rootNotesStepper, l.rootNotesSwitch,
                             l.tieSwitch, l.sustainSwitch, l.rangeBar, l.rangeSlider, l.view, l.pitchScrollBar, l.labels,
                             l.pitchBox, l.durationSlider, l.velocitySlider, l.densityStepsBox, l.densityResetButton, l.dividerMask };
        // Every key, mode and label button is checked, not only the ends that the worked sizes
        // name.
        all.insert (all.end(), l.keyButtons.begin(), l.keyButtons.end());
        all.insert (all.end(), l.modeButtons.begin(), l.modeButtons.end());
        all.insert (all.end(), l.labelModeButtons.begin(), l.labelModeButtons.end());

        for (size_t i = 0; i < all.size(); ++i)
        {
            // A width of zero passes; only a negative one fails, with the size and index printed.
            EXPECT_GE (all[i].getWidth(), 0) << w << " x " << h << ", " << i;
            EXPECT_GE (all[i].getHeight(), 0) << w << " x " << h << ", " << i;
        }

        // Even at the smallest sizes the piano roll must not overlap the range bar above it.
        EXPECT_FALSE (l.view.intersects (l.rangeBar)) << w << " x " << h;
    }
}
