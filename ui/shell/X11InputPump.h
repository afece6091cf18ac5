#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvel
{

/**
    Delivers X input that JUCE's Linux event loop has left waiting.

    JUCE reads the X connection only when its socket becomes readable. Other Xlib calls on the
    message thread (a pointer query, a sync) read the socket too and leave the events they find in
    Xlib's queue, where they wait for the next X event: a click made with the pointer held still
    could wait for the next pointer move. At each repaint tick of the window (JUCE's vertical
    blank, 60-100 times a second, which runs anyway) the pump asks Xlib how many events it holds
    (no system call) and, when events were there at two ticks in a row, has JUCE's own handler of
    the connection run, after the tick. It wakes nothing of its own.

    Message thread only; nothing on other platforms.
*/
class X11InputPump
{
public:
    explicit X11InputPump (juce::Component& window);
    ~X11InputPump();

private:
    void tick();

    juce::VBlankAttachment repaintTick;
    int ticksWithEvents = 0;

    JUCE_DECLARE_NON_COPYABLE (X11InputPump)
};

} // namespace zarvel
