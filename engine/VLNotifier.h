#pragma once

#include <juce_events/juce_events.h>
#include <memory>

/**
    The change notification shared by every model class.

    A post hands a closure to the message thread. At delivery the closure reads what it needs from
    the object (under the object's lock, when one was given, so a value written by the audio thread
    is never read half-written) and then calls every listener, last registered first. A notification
    whose object has been destroyed in the meantime is dropped.
*/
template <typename ListenerType>
class VLNotifier
{
public:
    explicit VLNotifier (const juce::CriticalSection* lockForReads = nullptr)
        : readLock (lockForReads), alive (std::make_shared<char> (0)) {}

    ~VLNotifier() = default;

    VLNotifier (const VLNotifier&) = delete;
    VLNotifier& operator= (const VLNotifier&) = delete;

    /** Message thread only. A listener is held at most once. */
    void addListener (ListenerType* listener)    { listeners.add (listener); }
    void removeListener (ListenerType* listener) { listeners.remove (listener); }

    juce::ListenerList<ListenerType> listeners;

protected:
    /** Posts call (listener) for every listener. */
    template <typename Call>
    void post (Call call) const
    {
        postTo ([call] (auto& list) { list.call (call); });
    }

    /** Posts a notification that reads read() at delivery and calls call (listener, value). */
    template <typename Read, typename Call>
    void postRead (Read read, Call call) const
    {
        postTo ([this, read, call] (auto& list)
        {
            auto value = readLocked (read);
            list.call ([&] (ListenerType& l) { call (l, value); });
        });
    }

    /** Posts a notification that runs deliver (listeners) at delivery, for notifications that walk the list several times. */
    template <typename Deliver>
    void postTo (Deliver deliver) const
    {
        std::weak_ptr<char> weak = alive;
        auto* list = &const_cast<VLNotifier*> (this)->listeners;

        juce::MessageManager::callAsync ([weak, list, deliver]() mutable
        {
            // Delivery and destruction both happen on the message thread, so the object cannot
            // vanish between this check and the calls.
            if (weak.expired())
                return;

            deliver (*list);
        });
    }

    template <typename Read>
    auto readLocked (Read read) const
    {
        if (readLock == nullptr)
            return read();

        const juce::ScopedLock sl (*readLock);
        return read();
    }

private:
    const juce::CriticalSection* readLock;
    std::shared_ptr<char> alive;
};
