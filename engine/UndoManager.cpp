/*
 * Keeps a ring of snapshots of the riffs' settings and the extra state. startUndoableAction writes
 * a snapshot into the slot at currentIndex and saves what that slot held. Closing the action
 * advances the index, or puts the saved entry back when nothing would change. undo restores the
 * entry before currentIndex and steps back onto it, so the ring behaves as a stack of at most
 * historySize entries.
 */
#include "UndoManager.h"

namespace zarvel
{
UndoManager::UndoManager (const juce::CriticalSection& callbackLockIn, const std::array<Riff*, numRiffs>& sequencersIn)
    : sequencers (sequencersIn),
      callbackLock (callbackLockIn)
{
}

void UndoManager::startUndoableAction()
{
    const std::lock_guard<std::mutex> held (historyMutex);

    // A second start inside an open action keeps the first snapshot, so a drag stays one entry.
    if (actionStarted)
        return;

    actionStarted = true;
    auto& entry = history[currentIndex];
    // Once the ring has wrapped, this slot holds the oldest snapshot; it is saved so a dropped
    // action can give it back.
    displaced = entry;

    for (size_t r = 0; r < sequencers.size(); ++r)
        if (sequencers[r] != nullptr)
            entry.riffs[r] = sequencers[r]->getSettings();

    entry.extra = extraState != nullptr ? extraState->take() : 0.0;
    entry.used = true;
}

void UndoManager::endUndoableAction()
{
    const std::lock_guard<std::mutex> held (historyMutex);
    closeAction();
}

void UndoManager::closeAction()
{
    if (! actionStarted)
        return;

    actionStarted = false;
    auto& entry = history[currentIndex];

    // Compares the snapshot with the riffs as they are now: a drag back to its start matches and
    // is dropped.
    if (restoresNothing (entry))
    {
        entry = displaced;
        return;
    }

    // Advancing past slot 39 wraps to 0, so the 41st kept action overwrites the oldest.
    currentIndex = (u8) ((currentIndex + 1) % historySize);
}

bool UndoManager::restoresNothing (const HistoryEntry& entry) const
{
    for (size_t r = 0; r < sequencers.size(); ++r)
        if (sequencers[r] != nullptr && ! sequencers[r]->undoChangesNothing (entry.riffs[r]))
            return false;

    // Without extra state, only the riffs decide.
    return extraState == nullptr || extraState->take() == entry.extra;
}

void UndoManager::undo()
{
    const std::lock_guard<std::mutex> held (historyMutex);
    closeAction();

    // The previous slot, wrapping: from index 0 it is slot 39.
    const auto p = (u8) ((currentIndex + historySize - 1) % historySize);
    auto& entry = history[p];

    // An unused entry means nothing is left to undo, either because the history was used up or
    // because it was cleared.
    if (! entry.used)
        return;

    // The entry is spent after this: it is brought into range here, before the lock.
    for (auto& riff : entry.riffs)
        riff = riff.sanitised();

    auto* extra = extraState;
    // One PendingPosts per riff, filled under the lock and sent once it is released.
    std::array<PendingPosts, numRiffs> posts;

    // All four riffs and the extra state in one hold of the callback lock, so no block plays half
    // an undo; nothing in it allocates or posts.
    {
        const juce::ScopedLock sl (callbackLock);

        for (size_t r = 0; r < sequencers.size(); ++r)
            if (sequencers[r] != nullptr)
                sequencers[r]->storeUndone (entry.riffs[r], posts[r]);

        if (extra != nullptr)
            extra->restore (entry.extra);
    }

    // Posts go out riff 0 to 3 after the callback lock is released, then extra->restored reports
    // the extra state.
    for (auto& riffPosts : posts)
        riffPosts.send();

    if (extra != nullptr)
        extra->restored();

    // Marked spent and stepped back onto, so the next action's snapshot overwrites this slot.
    entry.used = false;
    currentIndex = p;
}

void UndoManager::clear()
{
    const std::lock_guard<std::mutex> held (historyMutex);

    for (auto& entry : history)
        entry.used = false;

    currentIndex = 0;
    // An open action is forgotten too: a later endUndoableAction finds none open and leaves the
    // index at 0.
    actionStarted = false;
}

void UndoManager::renumberScales (const UserScales::Renumbering& renumbering)
{
    const std::lock_guard<std::mutex> held (historyMutex);

    // The entry an open action overwrote too: a dropped action gives it back.
    const auto follow = [&renumbering] (HistoryEntry& entry) {
        if (entry.used)
            for (auto& riff : entry.riffs)
                riff.scaleTypeId = renumbering.apply (riff.scaleTypeId);
    };

    for (auto& entry : history)
        follow (entry);

    follow (displaced);

    // The riffs' own scales follow in the same hold of historyMutex, so a snapshot taken after
    // this sees only new ids.
    for (auto* riff : sequencers)
        if (riff != nullptr)
            riff->renumberScale (renumbering);
}
} // namespace zarvel
