#include "Notifier.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <unistd.h>

namespace zarvel
{
namespace
{
    // The objects with flagged notifications: a lock-free stack that producers push onto one at a
    // time and the collector takes whole.
    std::atomic<Notifications::Shared*> queueHead { nullptr };

    // The threads inside an audio callback now. JUCE's own message-thread check takes a mutex, so
    // the audio thread looks itself up here instead.
    constexpr size_t maxAudioThreads = 64;
    std::array<std::atomic<juce::Thread::ThreadID>, maxAudioThreads> audioThreads {};

    bool isAudioThread (juce::Thread::ThreadID thread) noexcept
    {
        for (auto& t : audioThreads)
            if (t.load (std::memory_order_relaxed) == thread)
                return true;

        return false;
    }

    Notifications::Shared* takeQueue() noexcept
    {
        return queueHead.exchange (nullptr, std::memory_order_acquire);
    }

    // The write end of the collector's wake-up pipe, -1 while there is no collector.
    std::atomic<int> wakeFd { -1 };

    /** Collects flagged notifications on the message thread. A thread of its own sleeps on a pipe
        until a flag lands in an empty queue, has the message thread collect, and then lets at
        most one collection happen per interval however many flags come: while nothing is
        flagged, nothing wakes. It lives until JUCE shuts down, after the plug-in's own message
        thread has stopped, so it is never destroyed while it runs. */
    class Collector : public juce::AsyncUpdater,
                      public juce::DeletedAtShutdown,
                      private juce::Thread
    {
    public:
        // Quick enough for an editor to follow a riff's turns.
        static constexpr int intervalMs = 15;

        Collector()
            : juce::Thread ("Zarvel collect")
        {
            int fds[2];

            if (::pipe (fds) != 0)
                return;

            readEnd = fds[0];
            writeEnd = fds[1];

            // A full pipe already holds a wake-up: the audio thread never waits on it.
            ::fcntl (writeEnd, F_SETFL, ::fcntl (writeEnd, F_GETFL) | O_NONBLOCK);
            ::fcntl (readEnd, F_SETFD, FD_CLOEXEC);
            ::fcntl (writeEnd, F_SETFD, FD_CLOEXEC);

            if (startThread())
                wakeFd = writeEnd;
        }

        ~Collector() override
        {
            wakeFd = -1;
            signalThreadShouldExit();
            notify();

            if (writeEnd >= 0)
                wake (writeEnd);

            // It leaves at once when woken; a long bound only so a loaded machine never kills it by force.
            stopThread (10000);
            cancelPendingUpdate();

            for (auto fd : { readEnd, writeEnd })
                if (fd >= 0)
                    ::close (fd);

            // Never delivered: whatever is still queued goes without notice.
            for (auto* s = takeQueue(); s != nullptr;)
            {
                auto* next = s->nextQueued;
                auto keep = std::move (s->keepWhileQueued);
                s->queued = false;
                s = next;
            }

            clearSingletonInstance();
        }

        static void wake (int fd) noexcept
        {
            const char byte = 0;
            [[maybe_unused]] const auto written = ::write (fd, &byte, 1);
        }

        void handleAsyncUpdate() override { Notifications::deliverFlagged(); }

        JUCE_DECLARE_SINGLETON (Collector, false)

    private:
        void run() override
        {
            char bytes[64];

            while (! threadShouldExit())
            {
                if (::read (readEnd, bytes, sizeof (bytes)) <= 0 && errno != EINTR)
                    return;

                if (threadShouldExit())
                    return;

                triggerAsyncUpdate();
                wait (intervalMs);
            }
        }

        int readEnd = -1, writeEnd = -1;
    };

    JUCE_IMPLEMENT_SINGLETON (Collector)
}

//==============================================================================
bool Notifications::flagsHere() noexcept
{
    return isAudioThread (juce::Thread::getCurrentThreadId());
}

void Notifications::flag (const std::shared_ptr<Shared>& shared, int id) noexcept
{
    auto& s = *shared;
    s.flagged[(size_t) id / 64].fetch_or ((u64) 1 << (id % 64));

    // Queued already: the collector reads the bit when it gets there.
    if (s.queued.exchange (true))
        return;

    // A reference count, no allocation: the state stays while it is queued.
    s.keepWhileQueued = shared;

    auto* head = queueHead.load (std::memory_order_relaxed);

    do
    {
        s.nextQueued = head;
    } while (! queueHead.compare_exchange_weak (head, &s, std::memory_order_release, std::memory_order_relaxed));

    // The first in an empty queue wakes the collector: one non-blocking write, no lock.
    if (head == nullptr)
        if (const int fd = wakeFd.load (std::memory_order_relaxed); fd >= 0)
            Collector::wake (fd);
}

void Notifications::deliverFlagged()
{
    // The stack holds the last queued first: turned round, objects are told in the order they were
    // first flagged.
    Shared* ordered = nullptr;

    for (auto* s = takeQueue(); s != nullptr;)
    {
        auto* next = s->nextQueued;
        s->nextQueued = ordered;
        ordered = s;
        s = next;
    }

    while (ordered != nullptr)
    {
        auto* s = ordered;
        ordered = s->nextQueued;

        // Unqueued before the bits are taken: a bit set from here on queues the object again.
        const auto keep = std::move (s->keepWhileQueued);
        s->queued = false;

        std::array<u64, maxIds / 64> ids {};
        bool any = false;

        for (size_t w = 0; w < ids.size(); ++w)
        {
            ids[w] = s->flagged[w].exchange (0);
            any = any || ids[w] != 0;
        }

        if (! any)
            continue;

        const std::lock_guard<std::recursive_mutex> delivering (s->mutex);

        if (s->open)
            s->owner->deliverFlagged (ids);
    }
}

void Notifications::startCollecting()
{
    // Without a message loop nothing would ever be collected (a benchmark of the engine alone).
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        Collector::getInstance();
}

Notifications::AudioCallback::AudioCallback() noexcept
{
    const auto self = juce::Thread::getCurrentThreadId();

    // The first free entry, with no look for this thread first: a callback inside another one on
    // the same thread takes an entry of its own and gives back only that. Usually the first
    // entry is free, so the scope costs one exchange on the way in and a store on the way out.
    for (size_t i = 0; i < audioThreads.size(); ++i)
    {
        juce::Thread::ThreadID expected = nullptr;

        if (audioThreads[i].compare_exchange_strong (expected, self))
        {
            entry = (int) i;
            return;
        }
    }

    // More threads in callbacks at once than entries: this one's notifications are posted.
    jassertfalse;
}

Notifications::AudioCallback::~AudioCallback()
{
    if (entry >= 0)
        audioThreads[(size_t) entry].store (nullptr);
}

//==============================================================================
NotifierBase::NotifierBase (const juce::CriticalSection* lockForReads)
    : readLock (lockForReads),
      shared (std::make_shared<Notifications::Shared>())
{
    shared->owner = this;
    Notifications::startCollecting();
}

NotifierBase::~NotifierBase()
{
    if (! shared->open)
        return;

    // Closed only now, a delivery on another thread could have run while the derived class's
    // members were being destroyed. A derived constructor that threw never ran its destructor.
    if (std::uncaught_exceptions() == 0)
    {
        std::fputs ("Zarvel: a notifier was destroyed without close() at the start of its class's destructor\n", stderr);
        std::abort();
    }

    close();
}

void NotifierBase::close()
{
    const std::lock_guard<std::recursive_mutex> closing (shared->mutex);
    shared->open = false;
}

void NotifierBase::notify (int id) const
{
    jassert (id >= 0 && id < Notifications::maxIds);

    if (Notifications::flagsHere())
    {
        Notifications::flag (shared, id);
        return;
    }

    auto* self = const_cast<NotifierBase*> (this);
    postClosure ([self, id] { self->deliverPosted (id); });
}
} // namespace zarvel
