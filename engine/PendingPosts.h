#pragma once

#include "Notifier.h"
#include <array>

namespace zarvel
{
/**
    Notifications recorded, by their notifiers' ids, while an edit holds a lock the audio thread
    also takes, and sent once the edit has let go of it: a post allocates, and the audio thread may
    be waiting for that lock. One log may hold the notifications of several objects (a riff, its
    dice and its scale); send() sends them in the order recorded, each through its notifier, so an
    edit made inside an audio callback flags them.

    A fixed log, so recording never allocates; the largest edit, an undo of a whole riff, records
    fewer than a hundred.
*/
class PendingPosts
{
public:
    static constexpr int capacity = 160;

    /** Records notification id of notifier, which must outlive the log. */
    void add (const NotifierBase& notifier, int id) noexcept
    {
        jassert (count < capacity);

        if (count < capacity)
            items[(size_t) count++] = { &notifier, id };
    }

    /** Sends what was recorded, in its order. No lock may be held that the audio thread takes. */
    void send() const
    {
        for (int i = 0; i < count; ++i)
            items[(size_t) i].notifier->notify (items[(size_t) i].id);
    }

    bool isEmpty() const noexcept { return count == 0; }

    /** The store of a setter: when value differs from field, stores it and records notification
        id of notifier. True when it changed. */
    template <typename T>
    bool change (T& field, const T& value, const NotifierBase& notifier, int id) noexcept
    {
        if (field == value)
            return false;

        field = value;
        add (notifier, id);
        return true;
    }

    /** The shape of every setter: store (posts) runs under lock and records what changed, and what
        it recorded is sent once the lock is let go. */
    template <typename Store>
    static void edit (const juce::CriticalSection& lock, Store&& store)
    {
        PendingPosts posts;

        {
            const juce::ScopedLock sl (lock);
            store (posts);
        }

        posts.send();
    }

private:
    struct Item
    {
        const NotifierBase* notifier;
        int id;
    };

    std::array<Item, capacity> items;
    int count = 0;
};
} // namespace zarvel
