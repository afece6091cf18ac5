/*
 * Lets the user set a riff's inclusive loop range by clicking and dragging across one cell for
 * each step, and draws the range as a gradient pill. Pointer positions map to cells through
 * cellAt, and to an edge or the whole range through zoneAt. mouseDown picks a drag mode, mouseDrag
 * moves start, end or both, and each real change goes through change, which repaints, opens an
 * undo gesture and tells the listeners. setRange takes values from the model without telling
 * anyone, and mouseUp closes the gesture, so one drag is one undo step.
 */
#include "RangeBar.h"
#include "Colours.h"
#include "ListenerCalls.h"
#include "Percent.h"
#include "Rounding.h"
#include "SliderBox.h"

namespace zarvel
{

RangeBar::RangeBar (Manager& m, u8 riffIndex)
    : manager (m),
      sequencer (m.sequencers[riffIndex].get())
{
    setWantsKeyboardFocus (false);
    // The bar starts by covering up to the last step.
    end = stepsCount() - 1;
    sequencer->addListener (this);
}

RangeBar::~RangeBar()
{
    sequencer->removeListener (this);
    listeners.clear();
}

void RangeBar::setRange (u8 newStart, u8 newEnd)
{
    const int last = stepsCount() - 1;
    // Both values are clamped to the last step. start is not checked against end.
    const int s = juce::jmin ((int) newStart, last), e = juce::jmin ((int) newEnd, last);

    if (s == start && e == end)
        return;

    start = s;
    end = e;
    repaint();
}

int RangeBar::cellAt (float x) const noexcept
{
    // The negated test also rejects NaN, and a zero cell width before the first resized.
    if (! (x >= 0.0f && x < (float) getWidth()) || ! (cellWidth > 0.0f))
        return -1;

    // For example, a width of 160 with 16 steps gives 10-pixel cells, and x 37.5 falls in cell 3.
    return Rounding::floored (x / cellWidth, 0, stepsCount() - 1);
}

RangeBar::DragMode RangeBar::zoneAt (float x) const noexcept
{
    const int cell = cellAt (x);

    if (cell < 0)
        return DragMode::idle;

    const float left = (float) cell * cellWidth;

    // The start cell's left 60 % grabs the start. When start equals end, that check comes first,
    // so only the right 40 % grabs the end.
    if (cell == start && x < left + 0.6f * cellWidth)
        return DragMode::dragStart;

    if (cell == end && x > left + 0.4f * cellWidth)
        return DragMode::dragEnd;

    if (cell >= start && cell <= end)
        return DragMode::dragRange;

    // Cells outside the range grab the nearer edge.
    return cell < start ? DragMode::dragStart : DragMode::dragEnd;
}

ZARVEL_BEGIN_LISTENER_CALLS
void RangeBar::change (int newStart, int newEnd, Report report)
{
    // Unchanged values open no gesture and notify nobody.
    if (newStart == start && newEnd == end)
        return;

    start = newStart;
    end = newEnd;
    repaint();
    // The undo step is opened before the listeners are told, so it exists when they edit the
    // model.
    gesture.open (manager.undoManager);

    const auto s = (u8) start, e = (u8) end;

    switch (report)
    {
        case Report::start: listeners.call ([s] (Listener& l) { l.rangeMinAdjusted (s); }); break;
        case Report::end: listeners.call ([e] (Listener& l) { l.rangeMaxAdjusted (e); }); break;
        case Report::both: listeners.call ([s, e] (Listener& l) { l.rangeAdjusted (s, e); }); break;
    }
}
ZARVEL_END_LISTENER_CALLS

//==============================================================================
void RangeBar::mouseMove (const juce::MouseEvent& e)
{
    const int cell = cellAt (e.position.x);
    const auto zone = zoneAt (e.position.x);

    // The resize cursors show only over an edge's own cell.
    if (cell == start && zone == DragMode::dragStart)
        setMouseCursor (juce::MouseCursor::LeftEdgeResizeCursor);
    else if (cell == end && zone == DragMode::dragEnd)
        setMouseCursor (juce::MouseCursor::RightEdgeResizeCursor);
    else
        setMouseCursor (juce::MouseCursor::NormalCursor);
}

void RangeBar::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void RangeBar::mouseDown (const juce::MouseEvent& e)
{
    // A number still being typed commits first, in an undo step of its own.
    SliderBox::commitFocusedEntry();

    const int cell = cellAt (e.position.x);

    if (cell < 0)
    {
        // A press outside every cell cancels any drag.
        dragMode = DragMode::idle;
        return;
    }

    // The zone is taken before the range moves.
    dragMode = zoneAt (e.position.x);

    // A press outside the range moves the nearer edge straight to the pressed cell.
    if (cell < start)
        change (cell, end, Report::start);
    else if (cell > end)
        change (start, cell, Report::end);

    // A whole-range drag moves by the cells passed since this anchor.
    anchorCell = cell;
}

void RangeBar::mouseDrag (const juce::MouseEvent& e)
{
    const int cell = cellAt (e.position.x);

    if (dragMode == DragMode::idle || cell < 0)
        return;

    switch (dragMode)
    {
        case DragMode::dragStart:
            // The start can meet the end, giving one cell, but cannot pass it.
            if (cell != start && cell <= end)
                change (cell, end, Report::start);
            break;

        case DragMode::dragEnd:
            if (cell != end && cell >= start)
                change (start, cell, Report::end);
            break;

        case DragMode::dragRange:
            if (cell != anchorCell)
            {
                // With 16 steps and range 2 to 5, a delta of -4 gives 0 to 3. A delta of +12 gives
                // 12 to 15, because 15 - 3 = 12.
                const int delta = cell - anchorCell, length = end - start, count = stepsCount();

                if (start + delta < 0)
                    change (0, juce::jmin (length, count - 1), Report::both);
                else if (end + delta < count)
                    change (start + delta, end + delta, Report::both);
                else
                    change (juce::jmax (0, count - 1 - length), count - 1, Report::both);

                // Held at an edge, the range follows the pointer again from where it is now.
                anchorCell = cell;
            }
            break;

        case DragMode::idle:
            break;
    }
}

void RangeBar::mouseUp (const juce::MouseEvent&)
{
    // This closes the gesture even when nothing changed.
    gesture.close();
    dragMode = DragMode::idle;
}

void RangeBar::mouseDoubleClick (const juce::MouseEvent&)
{
    // Comes after the second release: the step it opens is closed here.
    change (0, stepsCount() - 1, Report::both);
    gesture.close();

    // Dropping to 90 % and fading back in flashes the bar as feedback.
    setAlpha (0.9f);
    juce::Desktop::getInstance().getAnimator().fadeIn (this, 100);
}

//==============================================================================
void RangeBar::resized()
{
    // Cells are float wide, so together they span the whole width.
    cellWidth = (float) getWidth() / (float) stepsCount();
}

void RangeBar::stepsCountChanged (u8)
{
    // A new steps count changes every cell's width.
    resized();
    repaint();
}

void RangeBar::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float radius = Percent::of (h, 50.0f);
    const float count = (float) stepsCount();

    g.setColour (Colours::editorBackground);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, radius);

    const float xs = (float) juce::roundToInt (w * (float) start / count);
    // end + 1 because the end is inclusive; both edges are rounded to whole pixels.
    const float xe = (float) juce::roundToInt (w * (float) (end + 1) / count);

    g.setGradientFill (juce::ColourGradient (Colours::gradientLeft, xs, 0.0f, Colours::gradientRight, xe, 0.0f, false));
    g.fillRoundedRectangle (xs, 0.0f, juce::jmax (0.0f, xe - xs), h, radius);

    const float inset = Percent::of (h, 20.0f), diameter = Percent::of (h, 60.0f);
    g.setColour (Colours::editorBackground);
    g.fillEllipse (xs + inset, inset, diameter, diameter);
    // The second hole mirrors the first at the pill's right end.
    g.fillEllipse (xe - h + inset, inset, diameter, diameter);
}

} // namespace zarvel
