#pragma once

#include <juce_events/juce_events.h>

namespace zarvel
{

/**
    Delivers X input that JUCE's Linux event loop has left waiting.

    JUCE reads the X connection only when its socket becomes readable. Other Xlib calls on the
    message thread (a pointer query, a sync) read the socket too and leave the events they find in
    Xlib's queue, where they wait for the next X event: a click made with the pointer held still
    could wait for the next pointer move. While at least one of these lives, a message-thread tick
    asks Xlib how many events it holds (no system call) and, when events were there at two ticks
    in a row, runs JUCE's own handler of the connection.

    One tick is shared by every instance in the process. Message thread only; nothing on other
    platforms.
*/
class X11InputPump
{
public:
    X11InputPump();
    ~X11InputPump();

    static constexpr int tickMs = 10;

private:
    class Tick;
    juce::SharedResourcePointer<Tick> tick;

    JUCE_DECLARE_NON_COPYABLE (X11InputPump)
};

} // namespace zarvel
