#pragma once

#include "ArrowStepper.h"

namespace zarvel
{

/**
    The loop count of infinity, 1 to 32: a number in a circle between two arrow buttons, changed by
    the arrows or by a vertical drag, one undo step a gesture (see ArrowStepper). The arrows' steps
    do not repaint it: the owner's model notification does.
*/
class InfinityStepper : public ArrowStepper
{
public:
    explicit InfinityStepper (Manager& manager);

    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** One up (+1) or down (-1), within minValue..maxValue: the arrows' clicks and repeats. */
    void step (int delta);

    /** The value a vertical drag of dy pixels (down positive) gives from start. */
    static int dragged (int startValue, int dy, int minValue, int maxValue, float pixelsPerRange);

    const u8 minValue = 1, maxValue = 32;
    float dragPixelsPerRange = 100.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfinityStepper)
};

} // namespace zarvel
