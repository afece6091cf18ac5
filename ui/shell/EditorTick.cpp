#include "EditorTick.h"
#include "ListenerCalls.h"

#include <atomic>
#include <memory>

#if JUCE_LINUX
    #include <sys/timerfd.h>
    #include <unistd.h>
#endif

namespace zarvel
{

#if JUCE_LINUX
/** A timer file armed while the tick runs; the message loop polls it with JUCE's other files. */
class EditorTick::Clock
{
public:
    explicit Clock (EditorTick& tick)
        : fd (timerfd_create (CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)),
          owner (std::make_shared<std::atomic<EditorTick*>> (&tick))
    {
        if (fd >= 0)
            juce::LinuxEventLoop::registerFdCallback (fd, [o = owner] (int file) {
                // The loop may still hold this call after the clock is gone, with the file number
                // already reused by another: only a live clock reads.
                auto* t = o->load();

                if (t == nullptr)
                    return;

                // Ticks missed while the thread was busy are one tick, as with juce::Timer.
                uint64_t expirations = 0;

                if (read (file, &expirations, sizeof (expirations)) == (ssize_t) sizeof (expirations))
                    t->tickClients();
            });
    }

    ~Clock()
    {
        owner->store (nullptr);

        if (fd >= 0)
        {
            juce::LinuxEventLoop::unregisterFdCallback (fd);
            close (fd);
        }
    }

    void run (bool on)
    {
        if (fd < 0)
            return;

        constexpr long periodNs = periodMs * 1000000L;
        itimerspec timing {};

        if (on)
            timing.it_value.tv_nsec = timing.it_interval.tv_nsec = periodNs;

        timerfd_settime (fd, 0, &timing, nullptr);
    }

    bool isRunning() const
    {
        itimerspec timing {};
        return fd >= 0 && timerfd_gettime (fd, &timing) == 0 && (timing.it_value.tv_sec != 0 || timing.it_value.tv_nsec != 0);
    }

private:
    const int fd;
    const std::shared_ptr<std::atomic<EditorTick*>> owner;
};
#else
class EditorTick::Clock : private juce::Timer
{
public:
    explicit Clock (EditorTick& o)
        : owner (o)
    {}
    ~Clock() override { stopTimer(); }

    void run (bool on)
    {
        if (on)
            startTimer (periodMs);
        else
            stopTimer();
    }

    bool isRunning() const { return isTimerRunning(); }

private:
    void timerCallback() override { owner.tickClients(); }

    EditorTick& owner;
};
#endif

//==============================================================================
EditorTick::EditorTick()
    : clock (std::make_unique<Clock> (*this))
{
}

EditorTick::~EditorTick() = default;

bool EditorTick::isRunning() const
{
    return clock->isRunning();
}

void EditorTick::add (Client& c)
{
    const bool hadClients = hasClients();
    clients.add (&c);

    if (! hadClients)
        clock->run (true);
}

void EditorTick::remove (Client& c)
{
    clients.remove (&c);

    if (! hasClients())
        clock->run (false);
}

ZARVEL_BEGIN_LISTENER_CALLS
void EditorTick::tickClients()
{
    // A client may stop, start or delete clients from its tick: the list copes.
    clients.call ([] (Client& c) { c.tick(); });
}
ZARVEL_END_LISTENER_CALLS

//==============================================================================
EditorTick::Client::Client() = default;

EditorTick::Client::~Client()
{
    stopTicking();
}

void EditorTick::Client::startTicking()
{
    if (ticking)
        return;

    ticking = true;
    shared->add (*this);
}

void EditorTick::Client::stopTicking()
{
    if (! ticking)
        return;

    ticking = false;
    shared->remove (*this);
}

} // namespace zarvel
