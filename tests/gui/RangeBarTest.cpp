// The loop range bar through a real window: its zones and cursors, the end and whole-range drags,
// presses outside the range, the double-click, and one undo step per gesture.
#include "PianoRollFixture.h"

using namespace zt;

namespace
{
/** 16 cells of 20 pixels; the range 4 to 7 unless a test sets another. */
struct RangeBarFixture : EditorFixture, RangeBar::Listener
{
    RangeBarFixture()
    {
        riff (0).setRange ({ 4, 7 });
        drainMessages();
        bar = std::make_unique<RangeBar> (manager(), (u8) 0);
        bar->setRange (4, 7);
        bar->addListener (this);
        window = std::make_unique<Window> (*bar, juce::Rectangle<int> (40, 40, 320, 20));
    }

    ~RangeBarFixture() override
    {
        window.reset();
        bar.reset();
    }

    // Each report goes to the riff too, as on a page, so the history has a change to keep.
    void rangeMinAdjusted (u8 s) override
    {
        reports.push_back ("min " + juce::String (s));
        riff (0).setRangeStart (s);
    }

    void rangeMaxAdjusted (u8 e) override
    {
        reports.push_back ("max " + juce::String (e));
        riff (0).setRangeEnd (e);
    }

    void rangeAdjusted (u8 s, u8 e) override
    {
        reports.push_back ("both " + juce::String (s) + " " + juce::String (e));
        riff (0).setRange ({ s, e });
    }

    /** A point in a cell, at a share of its width. */
    static juce::Point<int> in (int cell, float share = 0.5f) { return { (int) (20.0f * ((float) cell + share)), 10 }; }

    std::pair<int, int> shown() const { return { bar->getStart(), bar->getEnd() }; }

    std::unique_ptr<RangeBar> bar;
    std::unique_ptr<Window> window;
    std::vector<juce::String> reports;
};

using Reports = std::vector<juce::String>;
} // namespace

TEST_F (RangeBarFixture, PressesOutsideTheRangeMoveTheNearerEnd)
{
    Mouse m (*bar);
    m.move (in (1));
    m.press (in (1));
    EXPECT_EQ (shown(), std::make_pair (1, 7));
    m.drag (in (9)); // right of the end: ignored
    EXPECT_EQ (shown(), std::make_pair (1, 7));
    m.drag (in (7));
    EXPECT_EQ (shown(), std::make_pair (7, 7));
    m.drag (in (20)); // beyond the bar: ignored
    m.release (in (7));
    EXPECT_EQ (reports, (Reports { "min 1", "min 7" }));
    EXPECT_EQ (undoSteps(), 1);

    reports.clear();
    m.move (in (12));
    m.press (in (12));
    m.release (in (12));
    EXPECT_EQ (shown(), std::make_pair (7, 12));
    EXPECT_EQ (reports, (Reports { "max 12" }));
    EXPECT_EQ (undoSteps(), 2);
}

TEST_F (RangeBarFixture, HandleDragsChangeOnlyFromTheFirstCellThatDiffers)
{
    // The start handle: the left 60 % of the start cell. A press there changes nothing and opens
    // no undo step.
    Mouse m (*bar);
    m.move (in (4, 0.3f));
    m.press (in (4, 0.3f));
    EXPECT_EQ (bar->getDragMode(), RangeBar::DragMode::dragStart);
    EXPECT_FALSE (manager().undoManager.actionStarted);
    m.drag (in (4, 0.9f));
    EXPECT_FALSE (manager().undoManager.actionStarted);
    m.drag (in (2));
    m.drag (in (0));
    m.release (in (0));
    EXPECT_EQ (shown(), std::make_pair (0, 7));
    EXPECT_EQ (reports, (Reports { "min 2", "min 0" }));
    EXPECT_EQ (undoSteps(), 1);

    // The end handle, the right 60 % of the end cell; it meets the start but never passes it.
    reports.clear();
    m.move (in (7, 0.5f));
    m.press (in (7, 0.5f));
    EXPECT_EQ (bar->getDragMode(), RangeBar::DragMode::dragEnd);
    m.drag (in (15));
    m.drag ({ 100000, 10 }); // far outside: ignored, nothing wraps
    m.release (in (15));
    EXPECT_EQ (shown(), std::make_pair (0, 15));
    EXPECT_EQ (reports, (Reports { "max 15" }));
    EXPECT_EQ (undoSteps(), 2);

    // A one-cell range: the left 60 % is the start handle, the rest the end handle.
    bar->setRange (5, 5);
    // (The presses lie 12 pixels apart: no double-click.)
    m.move (in (5, 0.2f));
    m.press (in (5, 0.2f));
    EXPECT_EQ (bar->getDragMode(), RangeBar::DragMode::dragStart);
    m.release (in (5, 0.2f));
    m.move (in (5, 0.8f));
    m.press (in (5, 0.8f));
    EXPECT_EQ (bar->getDragMode(), RangeBar::DragMode::dragEnd);
    m.release (in (5, 0.8f));
    EXPECT_EQ (undoSteps(), 2);
}

TEST_F (RangeBarFixture, WholeRangeDragMovesWithinTheSteps)
{
    Mouse m (*bar);
    m.move (in (5, 0.8f));
    m.press (in (5, 0.8f));
    EXPECT_EQ (bar->getDragMode(), RangeBar::DragMode::dragRange);

    for (int c : { 6, 7, 8 })
        m.drag (in (c, 0.8f));

    EXPECT_EQ (shown(), std::make_pair (7, 10));
    EXPECT_EQ (reports, (Reports { "both 5 8", "both 6 9", "both 7 10" }));

    m.drag (in (0)); // eight cells left: held at the first step
    EXPECT_EQ (shown(), std::make_pair (0, 3));
    m.drag (in (15)); // far past the last step: held against it
    EXPECT_EQ (shown(), std::make_pair (12, 15));
    m.release (in (15));
    EXPECT_EQ (undoSteps(), 1);
}

TEST_F (RangeBarFixture, DoubleClickSelectsEveryStepAndClosesItsUndoStep)
{
    Mouse m (*bar);
    m.click (in (5, 0.8f));
    m.click (in (5, 0.8f));
    EXPECT_EQ (shown(), std::make_pair (0, 15));
    EXPECT_EQ (reports, (Reports { "both 0 15" }));
    EXPECT_FALSE (manager().undoManager.actionStarted);
    EXPECT_EQ (undoSteps(), 1);
    EXPECT_LT (bar->getAlpha(), 0.5f); // fading in from nothing
    EXPECT_TRUE (pumpUntil ([this] { return bar->getAlpha() == 1.0f; }));

    // All steps already: nothing reported or stored, but the bar still flashes.
    reports.clear();
    m.click (in (9));
    m.click (in (9));
    EXPECT_TRUE (reports.empty());
    EXPECT_EQ (undoSteps(), 1);
    EXPECT_LT (bar->getAlpha(), 0.5f);
}

TEST_F (RangeBarFixture, CursorsOverTheHandles)
{
    Mouse m (*bar);
    const struct
    {
        juce::Point<int> at;
        juce::MouseCursor::StandardCursorType cursor;
    } cases[] = {
        { in (4, 0.3f), juce::MouseCursor::LeftEdgeResizeCursor },
        { in (4, 0.7f), juce::MouseCursor::NormalCursor },
        { in (7, 0.5f), juce::MouseCursor::RightEdgeResizeCursor },
        { in (7, 0.3f), juce::MouseCursor::NormalCursor },
        { in (5), juce::MouseCursor::NormalCursor },
        { in (10), juce::MouseCursor::NormalCursor },
    };

    for (auto& c : cases)
    {
        m.move (c.at);
        EXPECT_EQ (bar->getMouseCursor(), juce::MouseCursor (c.cursor)) << c.at.x;
    }

    m.move (in (4, 0.3f));
    m.move ({ 400, 10 }); // out of the bar: the exit
    EXPECT_EQ (bar->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

TEST_F (RangeBarFixture, FewerStepsWidenTheCellsAndLimitTheRange)
{
    riff (0).setStepsCount (8);
    drainMessages();
    bar->setRange (4, 12);
    EXPECT_EQ (shown(), std::make_pair (4, 7));
    EXPECT_EQ (bar->cellAt (319.0f), 7);
    EXPECT_EQ (bar->cellAt (39.9f), 0);
    EXPECT_EQ (bar->cellAt (-1.0f), -1);

    // The range pill from 4 / 8 to 8 / 8 of the width, the handles cut out of it.
    auto image = snapshot (*bar);
    EXPECT_TRUE (pixelIs (image, 100, 10, zarvel::Colours::editorBackground));
    EXPECT_EQ (dominantOpaqueColour (image, { 180, 0, 10, 20 }).getAlpha(), 255);
    EXPECT_NE (dominantOpaqueColour (image, { 180, 0, 10, 20 }), zarvel::Colours::editorBackground);
    EXPECT_TRUE (pixelIs (image, 170, 10, zarvel::Colours::editorBackground)); // the start handle
    EXPECT_TRUE (pixelIs (image, 310, 10, zarvel::Colours::editorBackground)); // the end handle
}
