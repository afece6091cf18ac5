#pragma once

#include "Manager.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace zarvel
{

/**
    The randomiser's root-notes count: a number between a decrement and an increment button,
    changed by the buttons (held, they repeat) or by dragging sideways. A button press is one undo
    step from press to release; a drag is one from its first change to the release. The owner sets
    the value and the limits; onChange reports only the stepper's own changes. Message thread only.
*/
class RootNotesStepper : public juce::Component
{
public:
    RootNotesStepper (Manager& manager, const juce::Range<u8>& range);
    ~RootNotesStepper() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The value a sideways drag of dx pixels gives: the first pixel to the right already adds
        one, while to the left a whole step's width is needed. */
    static int dragged (int startValue, int dx, int minimum, int maximum, float pixelsPerRange);

    std::function<void (u8)> onChange;
    Manager& manager;
    u8 minimum, maximum;
    u8 value = 4;
    bool dragging = false;
    u8 dragStartValue = 0;
    float pixelsPerFullRange = 100.0f;

    std::unique_ptr<juce::DrawableButton> incButton, decButton;

private:
    void change (int newValue);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RootNotesStepper)
};

} // namespace zarvel
