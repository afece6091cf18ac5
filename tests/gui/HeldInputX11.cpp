// Real clicks (XTEST, through a connection of their own) and reads of JUCE's own X connection, as
// the message thread's pointer queries make them. Kept apart from the tests' headers: JUCE's X11
// declarations bring Xlib's macros with them.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>
#include <X11/extensions/XTest.h>
#include <functional>

namespace zt::x11
{
namespace
{
    bool withTestDisplay (const std::function<void (::Display*)>& f)
    {
        auto* display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return false;

        int event = 0, error = 0, major = 0, minor = 0;
        const bool ok = XTestQueryExtension (display, &event, &error, &major, &minor) != 0;

        if (ok)
        {
            f (display);
            // The server has handled the fake input, and sent its events on, when the reply comes.
            XSync (display, False);
        }

        XCloseDisplay (display);
        return ok;
    }

    ::Display* juceDisplay()
    {
        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    }
} // namespace

/** Moves the pointer to the screen point. */
bool movePointer (int x, int y)
{
    return withTestDisplay ([&] (::Display* d) { XTestFakeMotionEvent (d, -1, x, y, CurrentTime); });
}

/** Presses and releases the left button where the pointer is. */
bool clickHere()
{
    return withTestDisplay ([] (::Display* d) {
        XTestFakeButtonEvent (d, 1, True, CurrentTime);
        XTestFakeButtonEvent (d, 1, False, CurrentTime);
    });
}

/** A pointer query on JUCE's connection, as its tooltip and modifier checks make: the round trip
    reads whatever the server sent before into Xlib's queue. Returns the events Xlib holds then
    (-1 without JUCE's display). */
int queryPointerOnJuceConnection()
{
    auto* display = juceDisplay();

    if (display == nullptr)
        return -1;

    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    XQueryPointer (display, DefaultRootWindow (display), &root, &child, &rootX, &rootY, &x, &y, &mask);
    return XEventsQueued (display, QueuedAlready);
}
} // namespace zt::x11
