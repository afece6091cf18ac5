// Mouse clicks made by the X server itself (XTEST), so that they reach whichever window lies under
// the pointer, the plug-in's own view inside the host's window included. Kept apart from every
// JUCE header: Xlib's macros clash with JUCE's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <vector>

namespace zh
{
/** The deepest window that shows the screen point; 0 without a display. */
unsigned long windowAt (int x, int y)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return 0;

    ::Window window = DefaultRootWindow (display), child = 0;
    int wx = 0, wy = 0;

    while (XTranslateCoordinates (display, DefaultRootWindow (display), window, x, y, &wx, &wy, &child) != 0 && child != 0)
        window = child;

    XCloseDisplay (display);
    return (unsigned long) window;
}

namespace
{
    /** Runs the fake input through a connection of its own, and waits until the server has
        handled it. False without a display or the XTEST extension. */
    template <typename Input>
    bool withXTest (Input&& input)
    {
        auto* display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return false;

        int event = 0, error = 0, major = 0, minor = 0;
        const bool ok = XTestQueryExtension (display, &event, &error, &major, &minor) != 0;

        if (ok)
        {
            input (display);
            XSync (display, False);
        }

        XCloseDisplay (display);
        return ok;
    }
} // namespace

/** Moves the pointer to the screen point and clicks the left button there. False without a
    display or the XTEST extension. */
bool fakeClick (int x, int y)
{
    return withXTest ([&] (::Display* display) {
        XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
    });
}

/** Moves the X server's own pointer to the screen point. False without a display or XTEST. */
bool fakeMove (int x, int y)
{
    return withXTest ([&] (::Display* display) { XTestFakeMotionEvent (display, -1, x, y, CurrentTime); });
}

/** Moves a top-level window by (dx, dy) through a connection of its own, and waits until the
    server has done it. False without a display or the window. */
bool moveWindowBy (unsigned long window, int dx, int dy)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return false;

    XWindowAttributes attributes;
    const bool ok = XGetWindowAttributes (display, (::Window) window, &attributes) != 0;

    if (ok)
    {
        XMoveWindow (display, (::Window) window, attributes.x + dx, attributes.y + dy);
        XSync (display, False);
    }

    XCloseDisplay (display);
    return ok;
}

/** The screen's pixels in the rectangle, row by row, as the server holds them; empty without a
    display. */
std::vector<unsigned long> screenPixels (int x, int y, int width, int height)
{
    std::vector<unsigned long> pixels;
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return pixels;

    if (auto* image = XGetImage (display, DefaultRootWindow (display), x, y, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap))
    {
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                pixels.push_back (XGetPixel (image, column, row));

        XDestroyImage (image);
    }

    XCloseDisplay (display);
    return pixels;
}
} // namespace zh
