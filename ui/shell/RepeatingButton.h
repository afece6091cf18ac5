#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace zarvel
{

/**
    A button whose action runs when it is pressed and again while it is held: first after
    delayMs, then every intervalMs. JUCE's timer thread counts a new timer down from its own last
    wake, so on a busy machine the first repeat can come long before the delay and one short press
    would act twice: a repeat before the delay is dropped.
*/
class RepeatingButton : public juce::TextButton
{
public:
    RepeatingButton (int delayMs, int intervalMs, std::function<void()> action);

    void mouseDown (const juce::MouseEvent&) override;

private:
    const int delayMs;
    const std::function<void()> action;
    double pressedAt = 0.0;
    bool pressing = false;

    JUCE_DECLARE_NON_COPYABLE (RepeatingButton)
};

} // namespace zarvel
