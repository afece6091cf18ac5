#pragma once

#include "Manager.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace zarvel
{

/**
    The loop count of infinity, 1 to 32: a number in a circle between two arrow buttons, changed by
    the arrows (held, they repeat) or by a vertical drag. Each change goes to onChange, which
    applies it to the model; the owner writes value back from the model's notification.

    One gesture is one undo step: the step opens at a press on an arrow or at the first change of
    a drag and closes at the release, so a held arrow's repeats undo together. A change outside a
    press (a step called directly) is a step of its own. Message thread only.
*/
class InfinityStepper : public juce::Component
{
public:
    explicit InfinityStepper (Manager& manager);
    ~InfinityStepper() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** One up (+1) or down (-1), within minValue..maxValue: the arrows' clicks and repeats. */
    void step (int delta);

    /** The value a vertical drag of dy pixels (down positive) gives from start. */
    static int dragged (int startValue, int dy, int minValue, int maxValue, float pixelsPerRange);

    std::function<void (u8)> onChange;
    Manager& manager;
    const u8 minValue = 1, maxValue = 32;
    u8 value = 1;
    float dragPixelsPerRange = 100.0f;

    std::unique_ptr<juce::DrawableButton> incButton, decButton;

private:
    void change (int newValue);

    bool pressed = false;
    bool dragging = false;
    u8 dragStartValue = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfinityStepper)
};

} // namespace zarvel
