// Key presses made by the X server itself (XTEST). Kept apart from every JUCE header: Xlib's
// macros (KeyPress, None, Bool...) clash with JUCE's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace zt::x11
{
/** JUCE installs its X error handler only in a JUCE application; without one, Xlib ends the
        process on the first harmless error (such as a window-manager atom missing on a bare X
        server). */
void ignoreErrors()
{
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
}

/** Gives the input focus to the window, then presses and releases the key named keysymName
        with the named modifier keys held. False when there is no display, no such key or the
        window never became viewable. */
bool fakeKey (unsigned long window, const std::string& keysymName, const std::vector<std::string>& modifierNames)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return false;

    auto keycodeOf = [display] (const std::string& name) -> KeyCode {
        auto sym = XStringToKeysym (name.c_str());
        return sym == NoSymbol ? 0 : XKeysymToKeycode (display, sym);
    };

    bool viewable = false;

    for (int i = 0; i < 200 && ! viewable; ++i)
    {
        XWindowAttributes attributes {};
        viewable = XGetWindowAttributes (display, (::Window) window, &attributes) != 0 && attributes.map_state == IsViewable;

        if (! viewable)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    auto key = keycodeOf (keysymName);
    std::vector<KeyCode> modifiers;

    for (auto& m : modifierNames)
        if (auto code = keycodeOf (m))
            modifiers.push_back (code);

    bool ok = viewable && key != 0 && modifiers.size() == modifierNames.size();

    if (ok)
    {
        XSetInputFocus (display, (::Window) window, RevertToParent, CurrentTime);

        for (auto m : modifiers)
            XTestFakeKeyEvent (display, m, True, CurrentTime);

        XTestFakeKeyEvent (display, key, True, CurrentTime);
        XTestFakeKeyEvent (display, key, False, CurrentTime);

        for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m)
            XTestFakeKeyEvent (display, *m, False, CurrentTime);

        XSync (display, False);
    }

    XCloseDisplay (display);
    return ok;
}
} // namespace zt::x11
