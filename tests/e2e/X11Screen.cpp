// The X server seen from outside the Standalone: its window, where that lies, what it shows. Kept
// apart from every JUCE header: Xlib's macros (None, Bool, Status...) clash with JUCE's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdint>
#include <vector>

namespace ze::x11
{
/** Without a handler of its own, Xlib ends the process on the first error, such as a window
    that closed between the listing and the query. */
void ignoreErrors()
{
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
}

namespace
{
    struct Connection
    {
        Connection()
            : display (XOpenDisplay (nullptr))
        {}
        ~Connection()
        {
            if (display != nullptr)
                XCloseDisplay (display);
        }

        Display* display;
    };

    long pidOf (Display* display, ::Window window)
    {
        const auto atom = XInternAtom (display, "_NET_WM_PID", True);

        if (atom == 0)
            return -1;

        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        long pid = -1;

        if (XGetWindowProperty (display, window, atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success
            && data != nullptr && count == 1 && format == 32)
            pid = (long) *reinterpret_cast<unsigned long*> (data);

        if (data != nullptr)
            XFree (data);

        return pid;
    }
} // namespace

/** The viewable top-level window of the process, 0 when it has none (yet). */
unsigned long windowOfProcess (long pid)
{
    Connection c;

    if (c.display == nullptr)
        return 0;

    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    unsigned long found = 0;

    if (XQueryTree (c.display, DefaultRootWindow (c.display), &root, &parent, &children, &count) == 0)
        return 0;

    for (unsigned int i = 0; i < count && found == 0; ++i)
    {
        XWindowAttributes attributes {};

        if (XGetWindowAttributes (c.display, children[i], &attributes) != 0 && attributes.map_state == IsViewable
            && pidOf (c.display, children[i]) == pid)
            found = children[i];
    }

    if (children != nullptr)
        XFree (children);

    return found;
}

/** The window's bounds on the screen; false when it is gone. */
bool windowBounds (unsigned long window, int& x, int& y, int& width, int& height)
{
    Connection c;
    XWindowAttributes attributes {};

    if (c.display == nullptr || XGetWindowAttributes (c.display, (::Window) window, &attributes) == 0)
        return false;

    ::Window child = 0;
    XTranslateCoordinates (c.display, (::Window) window, DefaultRootWindow (c.display), 0, 0, &x, &y, &child);
    width = attributes.width;
    height = attributes.height;
    return true;
}

/** The screen's pixels in the area, as 0xAARRGGBB with alpha 0xFF, row by row; empty when the
    area cannot be read. */
std::vector<std::uint32_t> screenPixels (int x, int y, int width, int height)
{
    Connection c;
    std::vector<std::uint32_t> pixels;

    if (c.display == nullptr || width <= 0 || height <= 0)
        return pixels;

    auto* image = XGetImage (c.display, DefaultRootWindow (c.display), x, y, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap);

    if (image == nullptr)
        return pixels;

    pixels.reserve ((size_t) width * (size_t) height);

    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
        {
            const auto p = XGetPixel (image, column, row);
            const auto channel = [p] (unsigned long mask) {
                int shift = 0;

                while (mask != 0 && (mask & 1) == 0)
                {
                    mask >>= 1;
                    ++shift;
                }

                return (std::uint32_t) ((p >> shift) & 0xFF);
            };
            pixels.push_back (0xFF000000u | (channel (image->red_mask) << 16) | (channel (image->green_mask) << 8) | channel (image->blue_mask));
        }

    XDestroyImage (image);
    return pixels;
}
} // namespace ze::x11
