#include "ArrowStepper.h"
#include "Images.h"
#include "RepeatingImageButton.h"

namespace zarvel
{

ArrowStepper::ArrowStepper (Manager& m, u8 initialValue)
    : manager (m),
      value (initialValue)
{
    const auto& images = Images::images();
    incButton = makeRepeatingImageButton ("inc", images.incrementNormal.get(), images.incrementDown.get(), 150);
    decButton = makeRepeatingImageButton ("dec", images.decrementNormal.get(), images.decrementDown.get(), 150);

    // The stepper hears the arrows' presses and releases, after the arrows themselves.
    for (auto* b : { incButton.get(), decButton.get() })
    {
        b->addMouseListener (this, false);
        addAndMakeVisible (*b);
    }
}

ArrowStepper::~ArrowStepper()
{
    incButton.reset();
    decButton.reset();
}

void ArrowStepper::change (int newValue)
{
    const auto apply = [this, newValue] {
        value = (u8) newValue;

        if (onChange)
            onChange (value);
    };

    if (! pressed)
    {
        EditPath::inOneStep (manager, apply);
        return;
    }

    gesture.open (manager.undoManager);
    apply();
}

void ArrowStepper::mouseDown (const juce::MouseEvent& e)
{
    pressed = true;
    const auto p = e.getEventRelativeTo (this).getPosition();

    if (incButton->getBounds().contains (p) || decButton->getBounds().contains (p))
    {
        gesture.open (manager.undoManager);
        return;
    }

    dragging = true;
    dragStartValue = value;
}

void ArrowStepper::mouseUp (const juce::MouseEvent&)
{
    // An arrow's release click and repeats have run by now: JUCE calls a button's mouseUp before
    // its listeners'.
    gesture.close();
    pressed = dragging = false;
}

} // namespace zarvel
