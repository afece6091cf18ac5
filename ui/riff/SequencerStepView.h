#pragma once

#include "StepColumn.h"

namespace zarvel
{

/**
    One step column of the piano roll: draws the step's note and lock marks, and on the pitch page
    turns presses and drags into note edits, one undo step from press to release.

    A left press sets a note on an empty step, mutes or unmutes the note on its own row, moves it to
    another row, or erases it with the command key (Ctrl here); a drag draws notes across the steps
    it passes (the skipped ones on a straight line), or mutes along the row of a muted note. In the
    lock modes, or with another button, a press toggles the step's locks and a drag spreads that
    value over the notes it passes. Pointer positions are mapped in the view's coordinates, in int,
    so a drag far outside never wraps; a press that opens no undo step edits nothing until the
    next press. Message thread only.
*/
class SequencerStepView : public StepColumn
{
public:
    SequencerStepView (SequencerView& view, u8 column);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** A new note: active, full duration, velocity 80, one note per step, no locks. */
    static Step newNote (int pitch);

private:
    void lockPress (Step copy, int column);
    void editDrag (const juce::MouseEvent&, int column, int row);

    Dice* const dice;

    // The gesture, from a press that opened its undo step to the release.
    int toggledColumn = -1; // the column whose note the press muted or unmuted
    int downPitch = -1;
    int lastPitch = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SequencerStepView)
};

} // namespace zarvel
