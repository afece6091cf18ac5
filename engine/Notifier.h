#pragma once

#include "Types.h"
#include <juce_events/juce_events.h>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>

namespace zarvel
{
class NotifierBase;

/**
    The two ways a change notification reaches the message thread.

    Posted: a closure handed to the message queue, delivered in the order of posting. Flagged: a
    bit set in the object's preallocated state, which a message-thread timer collects; a
    notification flagged several times before it is collected is delivered once, with the values
    of then. Flagging takes no lock and allocates nothing: a thread inside an audio callback
    (marked by AudioCallback, on whatever thread the host renders, its message thread included)
    flags, every other thread posts.

    Delivery and destruction exclude each other: a delivery holds its object's mutex while it
    checks that the object is open and calls the listeners, and an object closes (under the same
    mutex) before anything of it is freed. The mutex is recursive, so a listener may destroy the
    object it is told about; the rest of that delivery is then dropped.
*/
namespace Notifications
{
    static constexpr int maxIds = 256;

    /** A notifier's part that its pending deliveries share; it outlives the notifier while any is pending. */
    struct Shared
    {
        std::recursive_mutex mutex;
        bool open = true; // under mutex
        NotifierBase* owner = nullptr;

        std::array<std::atomic<u64>, maxIds / 64> flagged {};
        std::atomic<bool> queued { false };
        Shared* nextQueued = nullptr;
        std::shared_ptr<Shared> keepWhileQueued;
    };

    /** True inside an audio callback, where a notification is flagged rather than posted. */
    bool flagsHere() noexcept;

    /** Sets a notification's bit and queues its object for the next collection. Lock-free and
        allocation-free; any thread. */
    void flag (const std::shared_ptr<Shared>& shared, int id) noexcept;

    /** Delivers every flagged notification now. Message thread; the timer calls it too. */
    void deliverFlagged();

    /** Starts the timer that collects flagged notifications, once per process. */
    void startCollecting();

    /** Marks the calling thread as inside an audio callback while it lives, without a lock or an
        allocation (JUCE's message-thread check takes a mutex). Up to 64 threads (or nested
        callbacks) at once. */
    class AudioCallback
    {
    public:
        AudioCallback() noexcept;
        ~AudioCallback();

    private:
        int entry = -1;
        JUCE_DECLARE_NON_COPYABLE (AudioCallback)
    };
}

/**
    The part of every notifier that does not depend on its listener type.

    Every class derived from a notifier calls close() first thing in its destructor, before any of
    its members is destroyed; the base destructor aborts when it was not called, so a class that
    forgets fails every test that destroys one.
*/
class NotifierBase
{
public:
    NotifierBase (const NotifierBase&) = delete;
    NotifierBase& operator= (const NotifierBase&) = delete;

protected:
    explicit NotifierBase (const juce::CriticalSection* lockForReads);
    virtual ~NotifierBase();

    /** Waits for a delivery in progress on another thread, then drops every pending one. */
    void close();

    /** Notification `id` (0 to maxIds - 1), delivered by deliver (id): flagged or posted, as the
        thread calls for. */
    void notify (int id) const;

    /** Posts a closure that runs under the delivery mutex while the object is open. */
    template <typename Run>
    void postClosure (Run run) const
    {
        juce::MessageManager::callAsync ([state = shared, run]() mutable {
            const std::lock_guard<std::recursive_mutex> delivering (state->mutex);

            if (state->open)
                run();
        });
    }

    /** Delivers the flagged ids, lowest first. Called under the delivery mutex, while open. */
    virtual void deliverFlagged (const std::array<u64, Notifications::maxIds / 64>& ids) = 0;

    /** Delivers one posted notification by id. Called under the delivery mutex, while open. */
    virtual void deliverPosted (int id) = 0;

    const juce::CriticalSection* const readLock;
    const std::shared_ptr<Notifications::Shared> shared;

    friend void Notifications::deliverFlagged();
    friend class PendingPosts;
};

/**
    The change notification shared by every model class.

    A notification reads what it needs from the object at delivery (under the object's lock, when
    one was given, so a value written by the audio thread is never read half-written) and then
    calls every listener, last registered first. A notification whose object has been destroyed in
    the meantime is dropped, on whatever threads the two happen.

    Notifications that the audio thread may send have ids: the class delivers them in deliver (id).
    An edit made under a lock the audio thread takes records its ids in a PendingPosts and sends
    them once it has let go. The others are closures, posted from threads that may allocate.
*/
template <typename ListenerType>
class Notifier : public NotifierBase
{
public:
    explicit Notifier (const juce::CriticalSection* lockForReads = nullptr)
        : NotifierBase (lockForReads)
    {}

    /** Message thread only. A listener is held at most once. */
    void addListener (ListenerType* listener) { listeners.add (listener); }
    void removeListener (ListenerType* listener) { listeners.remove (listener); }

    juce::ListenerList<ListenerType> listeners;

protected:
    /** What a delivery may do: read the object and call its listeners, while the object lives. */
    class Delivery
    {
    public:
        Delivery (Notifier& ownerIn, const Notifications::Shared& sharedIn) noexcept
            : owner (ownerIn),
              state (sharedIn)
        {}

        /** Calls call (listener) for every listener; stops when a listener destroyed the object. */
        template <typename Call>
        void call (Call&& call)
        {
            if (state.open)
                owner.listeners.callChecked (BailOut { state }, std::forward<Call> (call));
        }

        /** read() under the object's read lock; a value-initialised one once the object is gone. */
        template <typename Read>
        auto read (Read&& read) -> decltype (read())
        {
            if (! state.open)
                return {};

            if (owner.readLock == nullptr)
                return read();

            const juce::ScopedLock sl (*owner.readLock);
            return read();
        }

        /** Reads field at delivery and calls method (value) on every listener. */
        template <typename T, typename... Args>
        void tell (const T& field, void (ListenerType::*method) (Args...))
        {
            const auto value = read ([&field] { return field; });
            call ([&] (ListenerType& l) { (l.*method) (value); });
        }

        bool isOpen() const noexcept { return state.open; }

    private:
        struct BailOut
        {
            const Notifications::Shared& state;
            bool shouldBailOut() const noexcept { return ! state.open; }
        };

        Notifier& owner;
        const Notifications::Shared& state;
    };

    /** Delivers the notification `id` that notify (id) sent. */
    virtual void deliver (int /*id*/, Delivery&) {}

    /** Posts call (listener) for every listener. Not for the audio thread. */
    template <typename Call>
    void post (Call call) const
    {
        postTo ([call] (Delivery& d) { d.call (call); });
    }

    /** Posts a notification that reads read() at delivery and calls call (listener, value). Not
        for the audio thread. */
    template <typename Read, typename Call>
    void postRead (Read read, Call call) const
    {
        postTo ([read, call] (Delivery& d) {
            auto value = d.read (read);
            d.call ([&] (ListenerType& l) { call (l, value); });
        });
    }

    /** Posts a notification that runs deliver (delivery), for notifications that read and walk the
        list several times. Not for the audio thread. */
    template <typename Deliver>
    void postTo (Deliver deliverNow) const
    {
        auto* self = const_cast<Notifier*> (this);

        postClosure ([self, deliverNow]() mutable {
            Delivery d (*self, *self->shared);
            deliverNow (d);
        });
    }

private:
    void deliverFlagged (const std::array<u64, Notifications::maxIds / 64>& ids) override
    {
        Delivery d (*this, *shared);

        for (int id = 0; id < Notifications::maxIds && d.isOpen(); ++id)
            if (((ids[(size_t) id / 64] >> (id % 64)) & 1) != 0)
                deliver (id, d);
    }

    void deliverPosted (int id) override
    {
        Delivery d (*this, *shared);
        deliver (id, d);
    }
};
} // namespace zarvel
