#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvel
{

/**
    The one 5 ms tick of everything in the editors that moves with the music (the header's tempo,
    the play band, the lit fast-preset slot). Each asks for ticks while it has something to show;
    the tick runs only while one does, and all of them move on the same tick.

    On Linux the tick is a timer file that the message loop polls, so a tick wakes the message
    thread alone: a juce::Timer wakes JUCE's timer thread, which then posts to the message thread,
    and those extra wake-ups cost more than the work of a tick. Elsewhere it is a juce::Timer.

    One per process; message thread only.
*/
class EditorTick
{
public:
    static constexpr int periodMs = 5;

    /** What ticks: asks for ticks, and is called on each while it asks. */
    class Client
    {
    public:
        Client();
        virtual ~Client();

        /** From the next tick on, every 5 ms; nothing when already ticking. */
        void startTicking();
        void stopTicking();
        bool isTicking() const noexcept { return ticking; }

    private:
        friend class EditorTick;
        virtual void tick() = 0;

        juce::SharedResourcePointer<EditorTick> shared;
        bool ticking = false;

        JUCE_DECLARE_NON_COPYABLE (Client)
    };

    EditorTick();
    ~EditorTick();

    /** Whether the clock that ticks is running (on Linux, whether its timer file is armed):
        only while a client asks for ticks. */
    bool isRunning() const;

private:
    bool hasClients() const noexcept { return ! clients.isEmpty(); }
    void add (Client&);
    void remove (Client&);
    void tickClients();

    class Clock;
    std::unique_ptr<Clock> clock;
    juce::ListenerList<Client> clients;

    JUCE_DECLARE_NON_COPYABLE (EditorTick)
};

} // namespace zarvel
