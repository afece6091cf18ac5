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

X11InputPump::X11InputPump (juce::Component& window)
{
#if JUCE_LINUX || JUCE_BSD
    repaintTick = juce::VBlankAttachment (&window, [this] { tick(); });
#else
    juce::ignoreUnused (window);
#endif
}

X11InputPump::~X11InputPump() = default;

void X11InputPump::tick()
{
#if JUCE_LINUX || JUCE_BSD
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (display == nullptr)
        return;

    // Xlib's own count: QueuedAlready never reads the socket.
    auto& x = *juce::X11Symbols::getInstance();
    ticksWithEvents = x.xEventsQueued (display, QueuedAlready) > 0 ? ticksWithEvents + 1 : 0;

    // Events seen a tick ago and still there: nothing is coming to deliver them. They are handled
    // after the tick, not inside the window's repaint (a click may close the window).
    if (ticksWithEvents >= 2)
    {
        ticksWithEvents = 0;
        const int connection = x.xConnectionNumber (display);
        juce::MessageManager::callAsync ([connection] { juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (connection); });
    }
#endif
}

} // namespace zarvel
