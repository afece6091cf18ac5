// JUCE's X11 classes (the display and its symbols) are declared only with this set.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "X11InputPump.h"
#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
    // The event loop's entry the plug-in wrappers use to run the handler of a file descriptor.
    #include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

namespace zarvel
{

class X11InputPump::Tick : private juce::Timer
{
public:
    Tick()
    {
#if JUCE_LINUX || JUCE_BSD
        startTimer (tickMs);
#endif
    }

    ~Tick() override { stopTimer(); }

private:
    void timerCallback() override
    {
#if JUCE_LINUX || JUCE_BSD
        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

        if (display == nullptr)
            return;

        // Xlib's own count: QueuedAlready never reads the socket.
        auto& x = *juce::X11Symbols::getInstance();
        ticksWithEvents = x.xEventsQueued (display, QueuedAlready) > 0 ? ticksWithEvents + 1 : 0;

        // Events seen a tick ago and still there: nothing is coming to deliver them.
        if (ticksWithEvents >= 2)
        {
            ticksWithEvents = 0;
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (x.xConnectionNumber (display));
        }
#endif
    }

    int ticksWithEvents = 0;
};

X11InputPump::X11InputPump() = default;
X11InputPump::~X11InputPump() = default;

} // namespace zarvel
