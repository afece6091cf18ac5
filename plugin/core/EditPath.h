#pragma once

#include "Manager.h"
#include <utility>

namespace zarvel
{
/**
    The riffs an edit reaches: all four in all mode, otherwise one riff. The one rule behind the
    editor's controls, the riffs' edit-target flags and learned controllers.

    Made from two lock-free atomics into a mask: no lock and no allocation, so any thread may use
    it, the audio thread included.
*/
class EditTargets
{
public:
    static constexpr EditTargets of (bool allMode, int riff) noexcept
    {
        return EditTargets ((u8) (allMode ? allRiffs : (riff >= 0 && riff < numRiffs ? 1 << riff : 0)));
    }

    /** A riff page's controls: that page's riff, or all four. */
    static EditTargets ofRiff (const Manager& m, int riff) noexcept { return of (m.allMode.load(), riff); }

    /** Whole-riff commands (the control panel, key and mode, the bottom bar, learned
        controllers): the selected riff, or all four. */
    static EditTargets ofSelection (const Manager& m) noexcept { return of (m.allMode.load(), m.selectedRiff.load()); }

    constexpr bool contains (int riff) const noexcept { return riff >= 0 && riff < numRiffs && ((mask >> riff) & 1) != 0; }

    /** All four: in all mode. */
    constexpr bool isAll() const noexcept { return mask == allRiffs; }

    /** edit (Riff&) on each target, in riff order. */
    template <typename Edit>
    void forEach (Manager& m, Edit&& edit) const
    {
        for (int i = 0; i < numRiffs; ++i)
            if (auto& riff = m.sequencers[(size_t) i]; riff != nullptr && contains (i))
                edit (*riff);
    }

private:
    static constexpr int numRiffs = 4;
    static constexpr u8 allRiffs = 0b1111;

    constexpr explicit EditTargets (u8 m) noexcept
        : mask (m)
    {}

    u8 mask;
};

static_assert (std::atomic<bool>::is_always_lock_free && std::atomic<u8>::is_always_lock_free,
               "the audio thread reads the targets without a lock");

//==============================================================================
/**
    The undo step one gesture of a control holds: open() at the press (or at each change of a
    gesture that opens at its first change), close() at the release, and the destructor closes it
    too, so a control destroyed mid-gesture leaves no step open for the next edit to join.

    Opening again while open adds nothing (the history snapshots once per step); after an Undo
    ended the step mid-gesture it opens a new one. close() does nothing unless the gesture opened a
    step; a step that changed nothing an undo brings back is dropped then. Message thread only.
*/
class UndoGesture
{
public:
    UndoGesture() noexcept = default;
    ~UndoGesture() { close(); }

    void open (UndoManager& u)
    {
        u.startUndoableAction();
        undo = &u;
    }

    void close()
    {
        if (auto* u = std::exchange (undo, nullptr))
            u->endUndoableAction();
    }

    /** Opened and not closed since by this gesture (an Undo in between does not count). */
    bool isOpen() const noexcept { return undo != nullptr; }

private:
    UndoManager* undo = nullptr;

    JUCE_DECLARE_NON_COPYABLE (UndoGesture)
};

//==============================================================================
/**
    How the editor's controls edit the riffs, on the message thread: the targets, and the undo step
    around the edit. A learned controller takes the same targets (EditTargets) on the audio thread
    and makes no undo step.
*/
namespace EditPath
{
    /** change() in an undo step of its own (a click, a drop, a typed number). A change that
        leaves the riffs as they were makes no step (UndoManager drops it): a click on what is
        already set does not take the place of the last real edit. */
    template <typename Change>
    void inOneStep (Manager& m, Change&& change)
    {
        UndoGesture step;
        step.open (m.undoManager);
        change();
    }

    /** edit (Riff&) on each target without a step of its own: inside a control's gesture, or an
        edit the history does not keep (the edit page, the pitch window, the bottom bar). */
    template <typename Edit>
    void apply (Manager& m, EditTargets targets, Edit&& edit)
    {
        targets.forEach (m, std::forward<Edit> (edit));
    }

    /** edit (Riff&) on each target, in an undo step of its own: the buttons. */
    template <typename Edit>
    void applyInOneStep (Manager& m, EditTargets targets, Edit&& edit)
    {
        inOneStep (m, [&] { targets.forEach (m, edit); });
    }
} // namespace EditPath
} // namespace zarvel
