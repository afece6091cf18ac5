/*
 * Shared mouse-gesture plumbing for the step columns. beginPress() commits any typed number and
 * ends a gesture whose release was lost. openStep() and endGesture() bracket one undo step.
 * dragColumn() maps the pointer's column to the column a drag acts on.
 */
#include "StepColumn.h"
#include "SequencerView.h"
#include "SliderBox.h"

namespace zarvel
{

StepColumn::StepColumn (SequencerView& v, u8 c)
    : manager (v.manager),
      sequencer (v.sequencer),
      view (v),
      column (c)
{
    setWantsKeyboardFocus (false);
}

void StepColumn::beginPress (const juce::MouseEvent& e)
{
    SliderBox::commitFocusedEntry();

    if (gesture.isOpen())
        mouseUp (e);
}

void StepColumn::endGesture()
{
    gesture.close();
    lastColumn = -1;
    lockValue = false;
}

juce::Point<float> StepColumn::inView (const juce::MouseEvent& e) const
{
    return e.getEventRelativeTo (&view).position;
}

bool StepColumn::isLockGesture (const juce::MouseEvent& e) const
{
    return manager.lockMode.load() != LockMode::none || ! e.mods.isLeftButtonDown();
}

int StepColumn::dragColumn (int c) const
{
    const int steps = sequencer->getStepsCount();

    // With 16 steps and the pointer at -2, a last column of 5 gives 0. The next event, with last
    // column 0, gives -1, so the end column is edited once.
    if (c < 0)
        return lastColumn <= 0 ? -1 : 0;

    if (c >= steps)
        return lastColumn >= steps - 1 ? -1 : steps - 1;

    return c;
}

void StepColumn::setStep (int index, const Step& step)
{
    sequencer->setStep ((u8) index, step);
}

} // namespace zarvel
