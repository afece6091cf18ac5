#pragma once

#include "Riff.h"
#include <array>
#include <mutex>

namespace zarvel
{
/**
    The undo history: a ring of 40 snapshots of all four riffs, no redo.

    Every editor change opens an action before it touches a riff (which snapshots the riffs once)
    and ends it afterwards; a drag is one action from mouse-down to mouse-up. An action after which
    an undo would bring nothing back (a click on what is already set, a drag back to its start)
    leaves no entry, so the next undo is the last edit that changed something. undo() writes the
    last snapshot back into all four riffs in one hold of the callback lock, as their setters
    would, and each riff posts its own notifications after. Message thread only, but for
    renumberScales; the ring is fixed, so nothing allocates.
*/
class UndoManager
{
public:
    static constexpr int historySize = 40;
    static constexpr int numRiffs = 4;

    /** State outside the riffs that the history keeps with them (the Standalone's tempo), one
        number per snapshot; the plug-in installs it. */
    class ExtraState
    {
    public:
        virtual ~ExtraState() = default;

        /** What a new snapshot keeps. Message thread, without the callback lock. */
        virtual double take() = 0;

        /** Brings a kept value back, under the callback lock: it neither allocates nor posts. */
        virtual void restore (double value) = 0;

        /** Once the callback lock is let go: tells what restore changed. */
        virtual void restored() = 0;
    };

    struct HistoryEntry
    {
        bool used = false;
        std::array<RiffSettings, numRiffs> riffs;
        double extra = 0.0; // what the extra state kept, 0 without one
    };

    /** The processor's callback lock and the riffs, 0 to 3 in order. */
    UndoManager (const juce::CriticalSection& callbackLock, const std::array<Riff*, numRiffs>& sequencers);

    /** The extra state kept from the next snapshot on; null for none. It must outlive its use. */
    void setExtraState (ExtraState* extra) noexcept { extraState = extra; }

    /** Snapshots the riffs into the next entry, unless an action is already open. */
    void startUndoableAction();

    /** Closes the open action, making its snapshot the one the next undo restores; an action that
        changed nothing an undo brings back is dropped, and the history is as before it opened. */
    void endUndoableAction();

    /** Restores the last snapshot (ending an open action first); does nothing when none is left. */
    void undo();

    /** Forgets every snapshot and any open action (a full state load). */
    void clear();

    /** User scales took other ids: the riffs and every snapshot follow them, in one hold against
        snapshots and undos, so no snapshot keeps an old id. Any thread but the audio thread (the
        one that writes the scales file). */
    void renumberScales (const UserScales::Renumbering& renumbering);

    std::array<Riff*, numRiffs> sequencers;
    std::array<HistoryEntry, historySize> history;
    u8 currentIndex = 0;
    bool actionStarted = false;

private:
    /** An undo of this entry would change nothing now. */
    bool restoresNothing (const HistoryEntry& entry) const;

    const juce::CriticalSection& callbackLock;
    ExtraState* extraState = nullptr;
    HistoryEntry displaced; // the oldest entry, which the open action overwrote: back if it is dropped

    // Held by every call: only renumberScales comes from another thread.
    std::mutex historyMutex;

    /** endUndoableAction under historyMutex. */
    void closeAction();

    JUCE_DECLARE_NON_COPYABLE (UndoManager)
};
} // namespace zarvel
