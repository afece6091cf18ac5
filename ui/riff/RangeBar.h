#pragma once

#include "EditPath.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvel
{

class RangeBarListener
{
public:
    virtual ~RangeBarListener() = default;
    virtual void rangeMinAdjusted (u8 /*start*/) {}
    virtual void rangeMaxAdjusted (u8 /*end*/) {}
    virtual void rangeAdjusted (u8 /*start*/, u8 /*end*/) {}
};

/**
    The loop range of a riff as a pill over one cell per step: the ends are dragged by their
    handles, the whole range by its middle, a press outside the range moves the nearer end there
    and a double-click selects every step. The bar shows its own copy of the range, changes it at
    once while dragging and reports each change to its listener (the riff's page), which writes the
    model and sets the model's range back. One undo step from the first change to the release; the
    double-click closes the one it opens. Message thread only.
*/
class RangeBar : public juce::Component,
                 private Riff::Listener
{
public:
    using Listener = RangeBarListener;

    enum class DragMode
    {
        dragStart,
        dragEnd,
        dragRange,
        idle
    };

    RangeBar (Manager& manager, u8 riffIndex);
    ~RangeBar() override;

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    /** Shows the model's range, each end limited to the last step; reports nothing. */
    void setRange (u8 start, u8 end);

    int getStart() const noexcept { return start; }
    int getEnd() const noexcept { return end; }
    DragMode getDragMode() const noexcept { return dragMode; }

    /** The cell under x, or -1 outside the bar. */
    int cellAt (float x) const noexcept;

    /** Where x falls for the current range: a handle, the range's middle, or outside the range. */
    DragMode zoneAt (float x) const noexcept;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void stepsCountChanged (u8) override;

    enum class Report
    {
        start,
        end,
        both
    };

    void change (int newStart, int newEnd, Report report);
    int stepsCount() const noexcept { return juce::jmax (1, (int) sequencer->getStepsCount()); }

    Manager& manager;
    Riff* const sequencer;
    DragMode dragMode = DragMode::idle;
    int start = 0, end = 15;
    int anchorCell = 0;
    float cellWidth = 0.0f;
    juce::ListenerList<Listener> listeners;
    UndoGesture gesture; // from the first change to the release

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RangeBar)
};

} // namespace zarvel
