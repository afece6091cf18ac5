#include "RepeatingButton.h"

namespace zarvel
{

RepeatingButton::RepeatingButton (int delay, int interval, std::function<void()> act)
    : delayMs (delay),
      action (std::move (act))
{
    setTriggeredOnMouseDown (true);
    setRepeatSpeed (delayMs, interval);

    onClick = [this] {
        if (pressing || juce::Time::getMillisecondCounterHiRes() - pressedAt >= delayMs)
            action();
    };
}

void RepeatingButton::mouseDown (const juce::MouseEvent& e)
{
    // The press's own click runs inside JUCE's mouseDown; every later one is a repeat.
    pressedAt = juce::Time::getMillisecondCounterHiRes();
    pressing = true;
    juce::TextButton::mouseDown (e);
    pressing = false;
}

} // namespace zarvel
