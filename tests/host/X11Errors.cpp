// Kept apart from every JUCE header: Xlib's macros clash with JUCE's names.
#include <X11/Xlib.h>

namespace zh
{
/** JUCE installs its X error handler only in a JUCE application; without one Xlib ends the
    process on the first harmless error (a window-manager atom missing on a bare X server), and
    the plug-ins' editors in this process share that handler. */
void ignoreX11Errors()
{
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
}
} // namespace zh
