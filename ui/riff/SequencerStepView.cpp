/*
 * Edits and draws one step's note on the pitch page. A press adds, erases, moves or mutes the note
 * in its row, and a drag carries that edit across rows and columns. mouseDown records downPitch,
 * lastColumn, lastPitch and, after a mute toggle, toggledColumn. mouseDrag and editDrag read and
 * update these, and mouseUp ends the StepColumn gesture and resets them. Lock gestures go through
 * lockPress on the press and spread lockValue during the drag.
 */
#include "SequencerStepView.h"
#include "Colours.h"
#include "Percent.h"
#include "Rounding.h"
#include "SequencerView.h"

namespace zarvel
{

SequencerStepView::SequencerStepView (SequencerView& v, u8 c)
    : StepColumn (v, c),
      dice (v.dice)
{
}

// A fresh note at the given pitch, with the values SequencerSlider::resetValue gives: duration
// 100, volume 80 and density 1.
Step SequencerStepView::newNote (int pitch)
{
    Step s;
    s.initialized = 1;
    s.active = 1;
    s.pitch = pitch;
    s.duration = 100;
    s.volume = 80;
    s.density = 1;
    return s;
}

//==============================================================================
void SequencerStepView::mouseDown (const juce::MouseEvent& e)
{
    beginPress (e);

    // Only the pitch page edits here, although the press is always begun.
    if (sequencer->getMode() != Mode::pitch)
        return;

    const auto p = inView (e);
    const auto& l = view.getLayout();
    const int c = l.columnAt (p.x);
    const int row = l.pitchAt (p.y);
    // The cell is remembered even when it lies outside the steps or rows, so a later drag compares
    // against it.
    lastColumn = c;
    lastPitch = row;

    if (c < 0 || c >= (int) sequencer->getStepsCount() || row < 0)
        return;

    downPitch = row;
    auto copy = sequencer->getStep (c);
    openStep();

    if (isLockGesture (e))
    {
        lockPress (copy, c);
        return;
    }

    // Command erases the step but keeps its fields. An empty step gets a new note. A press on the
    // note's own row mutes or unmutes it and remembers the column. Any other row moves the note
    // there.
    if (e.mods.isCommandDown())
    {
        copy.initialized = 0;
    }
    else if (copy.initialized == 0)
    {
        copy = newNote (row);
    }
    else if (copy.pitch == row)
    {
        copy.active = copy.active != 0 ? 0 : 1;
        toggledColumn = c;
    }
    else
    {
        copy.pitch = row;
    }

    setStep (c, copy);
}

void SequencerStepView::lockPress (Step copy, int c)
{
    // On an empty step nothing is locked, and because lockValue becomes false, a drag that follows
    // clears locks.
    if (copy.initialized == 0)
    {
        lockValue = false;
        return;
    }

    const u8 value = copy.lockPitch != 0 ? 0 : 1;
    copy.lockPitch = value;

    if (manager.lockMode.load() == LockMode::lockSteps)
        copy.lockDuration = copy.lockVolume = copy.lockDensity = value;

    // The same step of every target riff (in all mode all four) takes the clicked step's locks.
    EditPath::apply (manager, EditTargets::ofRiff (manager, sequencer->getRiffIndex()), [&copy, c] (Riff& r) {
        // All four flags are copied, so in lockSteps mode the other three follow the pitch lock,
        // and otherwise they keep the clicked step's values.
        auto s = r.getStep (c);
        s.lockPitch = copy.lockPitch;
        s.lockDuration = copy.lockDuration;
        s.lockVolume = copy.lockVolume;
        s.lockDensity = copy.lockDensity;
        r.setStep ((u8) c, s);
    });

    lockValue = value != 0;
}

void SequencerStepView::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEditing() || sequencer->getMode() != Mode::pitch)
        return;

    const auto p = inView (e);
    const auto& l = view.getLayout();
    const int pointerColumn = l.columnAt (p.x);
    const int row = l.pitchAt (p.y);

    // The drag acts only when the pointer reaches a new cell inside the rows.
    if (row < 0 || (pointerColumn == lastColumn && row == lastPitch))
        return;

    const int c = dragColumn (pointerColumn);

    if (c < 0)
        return;

    if (isLockGesture (e))
    {
        const int d = c >= lastColumn ? 1 : -1;
        const bool allLocks = manager.lockMode.load() == LockMode::lockSteps;

        if (c != lastColumn)
        {
            // The walk starts one past the last column and stops at c, setting the pitch lock on
            // each non-empty step, or all four locks in lockSteps mode.
            for (int i = lastColumn + d;; i += d)
            {
                auto s = sequencer->getStep (i);

                if (s.initialized != 0)
                {
                    s.lockPitch = lockValue ? 1 : 0;

                    if (allLocks)
                        s.lockDuration = s.lockVolume = s.lockDensity = s.lockPitch;

                    setStep (i, s);
                }

                if (i == c)
                    break;
            }
        }

        lastColumn = c;
        lastPitch = row;
        return;
    }

    editDrag (e, c, row);
}

void SequencerStepView::editDrag (const juce::MouseEvent& e, int c, int row)
{
    const bool shift = e.mods.isShiftDown();
    // Shift keeps the pitch of the press; otherwise the pointer's row is used.
    const int target = shift ? downPitch : row;
    auto copy = sequencer->getStep (c);

    // Command erases only the column reached; columns skipped by a fast drag are left as they
    // were.
    if (e.mods.isCommandDown())
    {
        copy.initialized = 0;
        setStep (c, copy);
    }
    else if (toggledColumn >= 0 && target == downPitch && (shift || copy.pitch == target))
    {
        // Along the row of the note the press muted (or unmuted): the same for every step passed.
        copy.active = sequencer->getStep (toggledColumn).active;
        setStep (c, copy);
    }
    else
    {
        const int n = std::abs (c - lastColumn);
        const int d = c >= lastColumn ? 1 : -1;

        // The columns a fast drag skipped, on a straight line from the last pitch.
        for (int k = 1; k < n; ++k)
        {
            const int i = lastColumn + k * d;
            auto s = sequencer->getStep (i);
            s.initialized = 1;
            // From pitch 60 at column 2 to 66 at column 5, columns 3 and 4 get 62 and 64. They are
            // marked initialized but keep their other fields, their active flag included.
            s.pitch = Rounding::halfToEven ((float) lastPitch + (float) (k * (target - lastPitch)) / (float) n, 0, Limits::maxPitch);
            setStep (i, s);
        }

        if (copy.initialized == 0)
            copy = newNote (target);

        copy.pitch = target;
        setStep (c, copy);
        // After a move, later cells are moved rather than given the toggled mute state.
        toggledColumn = -1;
    }

    lastColumn = c;
    // The target becomes lastPitch, so the next event's line of skipped columns starts from it.
    lastPitch = target;
}

void SequencerStepView::mouseUp (const juce::MouseEvent&)
{
    endGesture();
    // lastColumn is left as it is, because the next press sets it.
    toggledColumn = downPitch = lastPitch = -1;
}

//==============================================================================
void SequencerStepView::paint (juce::Graphics& g)
{
    const auto& l = view.getLayout();
    const float w = (float) getWidth(), h = (float) getHeight();

    if ((int) column == (int) sequencer->getStepsCount() - 1)
    {
        const float r = Percent::of (h, 0.6f);
        juce::Path outline;
        outline.addRoundedRectangle (0.0f, 0.0f, w, h, r, r, false, true, false, true);
        g.reduceClipRegion (outline);
    }

    const auto step = sequencer->getStep (column);

    // An empty step draws nothing, not even lock stripes.
    if (step.initialized == 0)
        return;

    const auto range = sequencer->getRange();
    const bool inRange = column >= range.start && column <= range.end;

    // Muted notes use the paused colour, and active notes are slightly faded outside the loop
    // range.
    if (step.active == 0)
        g.setColour (Colours::notesPaused);
    else
        g.setColour (Colours::notes.withAlpha ((juce::uint8) (inRange ? 0xFF : 0xCC)));

    // The note fills the whole row of its pitch, placed by the layout's rowOf.
    g.fillRect (juce::Rectangle<float> (0.0f, (float) l.rowOf (step.pitch) * l.rowHeight, w, l.rowHeight));

    // Lock stripes appear only on the pitch page, for a pitch lock of the step or of the dice.
    if (sequencer->getMode() != Mode::pitch || ! (dice->isLockPitchOn() || step.lockPitch != 0))
        return;

    const int t = juce::jmin (getHeight(), (int) juce::jmax (Percent::of (l.rowHeight, 20.0f), Percent::of (h, 1.0f)));
    const bool allLocks = step.lockPitch != 0 && step.lockDuration != 0 && step.lockVolume != 0 && step.lockDensity != 0;

    g.setColour (! inRange ? juce::Colour (0xFF666666) : allLocks ? Colours::gradientLeft
                                                                  : Colours::gradientRight);
    g.fillRect (0, 0, getWidth(), t);
    g.fillRect (0, getHeight() - t, getWidth(), t);
}

} // namespace zarvel
