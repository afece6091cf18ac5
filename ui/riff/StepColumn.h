#pragma once

#include "EditPath.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvel
{
class SequencerView;

/**
    One step column of a riff's view that the mouse edits: a cell column of the step grid or a
    value bar. A gesture is one undo step from a press that edits to the release; a drag acts on
    the columns the pointer reaches, and once on the end column when it leaves the steps. Pointer
    positions are mapped in the view's coordinates. Message thread only.
*/
class StepColumn : public juce::Component
{
public:
    /** Whether a gesture opened its undo step and is still going. */
    bool isEditing() const noexcept { return gesture.isOpen(); }

protected:
    StepColumn (SequencerView& view, u8 column);

    /** The start of every press: a number still being typed commits first, in an undo step of its
        own, and a gesture whose release never came ends. */
    void beginPress (const juce::MouseEvent&);

    /** The press edits: the gesture's undo step opens. */
    void openStep() { gesture.open (manager.undoManager); }

    /** The release: the step closes and the gesture's columns are forgotten. */
    void endGesture();

    juce::Point<float> inView (const juce::MouseEvent&) const;

    /** A press or drag that sets locks, not values: in the lock modes, or with another button
        than the left. */
    bool isLockGesture (const juce::MouseEvent&) const;

    /** The column a drag acts on for the pointer's column c: outside the steps the end column,
        once; -1 while the pointer stays out. */
    int dragColumn (int c) const;

    void setStep (int index, const Step& step);

    Manager& manager;
    Riff* const sequencer;
    SequencerView& view;
    const u8 column;

    int lastColumn = -1; // handled by the press or the last drag event
    bool lockValue = false; // what a lock drag sets, from the press

private:
    UndoGesture gesture;

    JUCE_DECLARE_NON_COPYABLE (StepColumn)
};
} // namespace zarvel
