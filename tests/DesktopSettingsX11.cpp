// The desktop settings JUCE asks a display for, served by the test process itself. Without them
// JUCE runs gsettings to learn the theme and the scale, and a program forked while another thread
// of a sanitizer build holds the sanitizer's allocator lock hangs before it can start gsettings,
// left spinning once the test ends. Kept apart from every JUCE header: Xlib's macros clash with
// JUCE's names.
#include <X11/Xlib.h>
#include <cstdint>
#include <string>
#include <vector>

namespace zt
{
namespace
{
    void appendCard32 (std::vector<unsigned char>& bytes, uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back ((unsigned char) (value >> shift));
    }

    void appendPadded (std::vector<unsigned char>& bytes, const std::string& text)
    {
        bytes.insert (bytes.end(), text.begin(), text.end());
        bytes.resize ((bytes.size() + 3) & ~size_t (3), 0);
    }

    // One setting in the XSETTINGS wire format (least significant byte first).
    void appendSetting (std::vector<unsigned char>& bytes, const std::string& name, unsigned char type)
    {
        bytes.push_back (type);
        bytes.push_back (0);
        bytes.push_back ((unsigned char) name.size());
        bytes.push_back ((unsigned char) (name.size() >> 8));
        appendPadded (bytes, name);
        appendCard32 (bytes, 0); // changed at serial 0
    }
} // namespace

/** Owns the display's XSETTINGS selection, unless a desktop already does, with the theme and
    scale of a plain desktop: JUCE then reads them from the display. The connection stays open for
    the process, as the settings go with it. */
void provideDesktopSettings()
{
    static Display* const display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return;

    const auto selection = XInternAtom (display, "_XSETTINGS_S0", False);

    if (XGetSelectionOwner (display, selection) != None)
        return;

    enum : unsigned char
    {
        integer = 0,
        string = 1
    };
    std::vector<unsigned char> bytes { 0 /* LSBFirst */, 0, 0, 0 };
    appendCard32 (bytes, 0); // serial
    appendCard32 (bytes, 2); // settings
    appendSetting (bytes, "Net/ThemeName", string);
    const std::string theme = "Adwaita";
    appendCard32 (bytes, (uint32_t) theme.size());
    appendPadded (bytes, theme);
    appendSetting (bytes, "Gdk/WindowScalingFactor", integer);
    appendCard32 (bytes, 1);

    const auto window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
    const auto settings = XInternAtom (display, "_XSETTINGS_SETTINGS", False);
    XChangeProperty (display, window, settings, settings, 8, PropModeReplace, bytes.data(), (int) bytes.size());
    XSetSelectionOwner (display, selection, window, CurrentTime);
    XSync (display, False);
}
} // namespace zt
