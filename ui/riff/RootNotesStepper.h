#pragma once

#include "ArrowStepper.h"

namespace zarvel
{

/**
    The randomiser's root-notes count: a number between a decrement and an increment button,
    changed by the buttons or by dragging sideways, one undo step a gesture (see ArrowStepper).
    The owner sets the value and the limits; onChange reports only the stepper's own changes.
*/
class RootNotesStepper : public ArrowStepper
{
public:
    RootNotesStepper (Manager& manager, const juce::Range<u8>& range);

    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The value a sideways drag of dx pixels gives: the first pixel to the right already adds
        one, while to the left a whole step's width is needed. */
    static int dragged (int startValue, int dx, int minimum, int maximum, float pixelsPerRange);

    u8 minimum, maximum;
    float pixelsPerFullRange = 100.0f;

private:
    void stepTo (int newValue);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RootNotesStepper)
};

} // namespace zarvel
