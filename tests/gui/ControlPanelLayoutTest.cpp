// The control panel's layout as a function of its size, and the arithmetic of its widgets that
// needs no window: the infinity stepper's drag and the riff drag's description.
#include "ControlPanelLayout.h"
#include "InfinityStepper.h"
#include "RiffSelectorButton.h"
#include <gtest/gtest.h>

using namespace zarvel;

namespace
{
// A string comparison makes gtest print both rectangles as readable "x y w h" text on failure.
std::string boundsText (juce::Rectangle<int> r) { return r.toString().toStdString(); }
} // namespace

// Every bound of the layout at 820 x 95, compared against fixed values.
TEST (ControlPanelLayout, BoundsAt820x95)
{
    // forSize is a pure function of the size, so no component or window is needed.
    const auto l = ControlPanelLayout::forSize (820, 95);
    using R = juce::Rectangle<int>;

    // Pairs of computed and expected bounds. They carry no names, so failures report their index.
    const std::vector<std::pair<R, R>> cases {
        { l.dice, { 382, 19, 56, 56 } },
        { l.motion[0], { 278, 36, 22, 22 } },
        { l.motion[1], { 310, 36, 22, 22 } },
        { l.motion[2], { 342, 36, 22, 22 } },
        { l.reverse, { 456, 36, 22, 22 } },
        { l.lockDice, { 488, 36, 22, 22 } },
        { l.erase, { 520, 36, 22, 22 } },
        { l.resetLocks, { 8, 6, 34, 22 } },
        { l.lockNotes, { 8, 31, 82, 22 } },
        { l.lockSteps, { 8, 57, 82, 22 } },
        { l.infinityStepper, { 681, 32, 130, 31 } },
        { l.bevel7, { 710, 34, 71, 27 } },
        { l.infinityButton, { 715, 36, 37, 23 } },
        { l.activeNotes, { 614, 63, 40, 29 } }, // 40 wide, not 41
        { l.fitToScale, { 134, 63, 29, 29 } },
        { l.scaleCombo, { 163, 63, 107, 29 } },
        { l.riffButtons[0], { 106, 0, 38, 38 } },
        { l.riffButtons[1], { 147, 0, 38, 38 } },
        { l.riffButtons[2], { 188, 0, 38, 38 } },
        { l.riffButtons[3], { 229, 0, 38, 38 } },
        { l.allButton, { 270, 0, 38, 38 } },
    };

    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ (boundsText (cases[i].first), boundsText (cases[i].second)) << "case " << i;

    // Indents differ by one pixel between the three motion buttons (6, 6, 5), so the layout's
    // rounding is checked exactly.
    EXPECT_EQ (l.motionIndent, (std::array<int, 3> { 6, 6, 5 }));
    EXPECT_EQ (l.lockDiceIndent, 5);
    EXPECT_EQ (l.eraseIndent, 5);
    EXPECT_EQ (l.fitToScaleIndent, 5);
    EXPECT_FLOAT_EQ (l.stepperPixelsPerRange, 85.5f);
    EXPECT_FLOAT_EQ (l.activeNotesPixelsPerRange, 190.0f);

    // Bevels 1 to 6 are the round buttons' rectangles, bevel 7 the one under the stepper.
    const auto b = l.bevels();
    // bevels() lists the motion buttons first, then reverse at index 3, erase at 5 and bevel7 last
    // at 6.
    EXPECT_EQ (b[0], l.motion[0]);
    EXPECT_EQ (b[3], l.reverse);
    EXPECT_EQ (b[5], l.erase);
    EXPECT_EQ (b[6], l.bevel7);
}

TEST (ControlPanelLayout, BoundsAt1024x119AndNothingNegativeWhenTiny)
{
    // The control panel of the default 1024 x 768 window.
    const auto l = ControlPanelLayout::forSize (1024, 119);
    // About 1.25 times the 820 x 95 layout: the dice grows from 56 to 70, and a riff button from
    // 38 to 47 (47.5 truncated).
    EXPECT_EQ (boundsText (l.fitToScale), boundsText ({ 167, 82, 33, 33 }));
    EXPECT_EQ (boundsText (l.scaleCombo), boundsText ({ 200, 82, 133, 33 }));
    EXPECT_EQ (boundsText (l.activeNotes), boundsText ({ 766, 82, 51, 33 }));
    EXPECT_EQ (boundsText (l.dice), boundsText ({ 477, 24, 70, 70 }));
    EXPECT_EQ (boundsText (l.riffButtons[0]), boundsText ({ 133, 0, 47, 47 }));
    EXPECT_EQ (boundsText (l.allButton), boundsText ({ 337, 0, 47, 47 }));

    // Degenerate sizes, zero included, may give odd positions, but every width and height must
    // stay at or above zero.
    for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (3, 2), juce::Point<int> (40, 1) })
    {
        const auto t = ControlPanelLayout::forSize (size.x, size.y);

        for (auto r : { t.dice, t.resetLocks, t.lockNotes, t.lockSteps, t.infinityStepper, t.bevel7, t.infinityButton,
                        t.activeNotes, t.fitToScale, t.scaleCombo, t.allButton })
        {
            EXPECT_GE (r.getWidth(), 0);
            EXPECT_GE (r.getHeight(), 0);
        }
    }
}

// Worked through the rule: 10 by 1 gives ceil(0.31) = 1, so 9. 10 by -1 gives ceil(-0.31) = 0, so
// 10. 10 by -4 gives ceil(-1.24) = -1, so 11. 1 by -100 gives -31, so 32. Large drags clamp to 1.
TEST (InfinityStepperDrag, ArithmeticOverTheRangeOf1To32)
{
    struct Case
    {
        int start, dy, expected;
    };

    // 31 values over 100 pixels: ceil of dy * 0.31, subtracted.
    for (auto c : std::vector<Case> { { 10, 1, 9 }, { 10, -1, 10 }, { 10, -4, 11 }, { 1, -100, 32 }, { 32, 1000, 1 }, { 10, 0, 10 }, { 5, 100000, 1 } })
        EXPECT_EQ (InfinityStepper::dragged (c.start, c.dy, 1, 32, 100.0f), c.expected) << c.start << " by " << c.dy;
}

TEST (RiffDragDescription, OnlyRdWithARiffIndex)
{
    // The description is "rd" followed by the riff's index.
    EXPECT_EQ (RiffSelectorButton::describe (2), "rd2");

    // Every index 0 to 3 survives a round trip through describe and parse.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (RiffSelectorButton::parse (RiffSelectorButton::describe (i)), std::optional<int> (i));

    // Rejected: out of range (4, -1), no index, two digits, another prefix, empty, upper case and
    // an inner space.
    for (auto text : { "rd4", "rd-1", "rd", "rd12", "x0", "", "RD1", "rd 1" })
        EXPECT_FALSE (RiffSelectorButton::parse (juce::var (text)).has_value()) << text;

    // A value that is not a string is rejected too.
    EXPECT_FALSE (RiffSelectorButton::parse (juce::var (1)).has_value());
}
