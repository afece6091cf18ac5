#pragma once

#include "EditPath.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace zarvel
{
/**
    A number between a decrement and an increment arrow (held, they repeat), also changed by a
    drag: the infinity and root-notes steppers. Each change the stepper makes goes to onChange,
    which applies it to the model; the owner writes value back from the model's notification.

    One gesture is one undo step. A press on an arrow opens it at once, so a held arrow's repeats
    land in it (at a limit nothing changes, and the history drops the step); a press elsewhere
    starts a drag, whose first change opens it. The release closes it, and so does the stepper's
    end. A change outside a press (an arrow clicked by
    other means) is a step of its own. Message thread only.
*/
class ArrowStepper : public juce::Component
{
public:
    ~ArrowStepper() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    std::function<void (u8)> onChange;
    Manager& manager;
    u8 value;

    std::unique_ptr<juce::DrawableButton> incButton, decButton;

protected:
    ArrowStepper (Manager& manager, u8 value);

    /** value becomes newValue and onChange hears of it, inside the gesture's undo step. */
    void change (int newValue);

    /** A press away from the arrows is dragging; the value it started from. */
    bool isDragging() const noexcept { return dragging; }
    int getDragStartValue() const noexcept { return dragStartValue; }

private:
    UndoGesture gesture;
    bool pressed = false;
    bool dragging = false;
    int dragStartValue = 0;

    JUCE_DECLARE_NON_COPYABLE (ArrowStepper)
};
} // namespace zarvel
