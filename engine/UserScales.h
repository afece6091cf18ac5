#pragma once

#include "Global.h"
#include "ScaleType.h"
#include <array>
#include <atomic>
#include <mutex>
#include <vector>

namespace zarvel
{
/**
    The user scales, one list for the whole process, shared by every plug-in instance in it.

    Instances on different message or loader threads may change it at once, so every change goes
    through its own small lock; riffs keep a copy of their scale's pitch classes and only look here
    when a scale type is selected. That look-up (findMask, contains) can come from the audio thread
    through a mapped controller, so it reads a table of atomic entries, one per id, and never waits.
*/
class UserScales
{
public:
    static UserScales& getInstance();

    /** New ids that scales of the process took at once (the scales file had given theirs to
        other scales): each scale's old id and its new one. An id appears at most once as old. */
    struct Renumbering
    {
        std::vector<std::pair<u16, u16>> moves;

        /** The new id of the scale that had id; id itself when that one did not move. */
        u16 apply (u16 id) const noexcept
        {
            for (auto& [from, to] : moves)
                if (from == id)
                    return to;

            return id;
        }
    };

    /** Appends a scale and returns its id. Id 0 takes the last entry's id + 1 (58 for an empty list).
        Ids stay unique and at least 58: an id below that, or one already taken, gets a fresh id
        (the last entry's id + 1 when free, else the largest + 1, else the lowest free one; ids never
        wrap). A fresh id is never one a riff's scale still uses (isInUse). Pitch classes above 11
        are dropped and class 0 is always kept. Returns 0, adding nothing, only when no id is left. */
    static u16 addUserScale (const juce::String& name, const std::set<u8>& notes, u16 id);

    /** A copy of the list, in the order the scales were added. */
    std::vector<ScaleType> getScales() const;

    /** Replaces the whole list. */
    void setScales (std::vector<ScaleType> newScales);

    /** Replaces the whole list with the scales of a scales file, in their order. A stored id that
        is valid (58 or more) and the first of its kind stays; a missing (0), invalid or duplicate
        one gets a fresh id as addUserScale gives it, but never one that a later entry keeps.
        Classes as addUserScale keeps them; an entry for which no id is left is dropped. Linear in
        the number of entries. Returns the number dropped. A fresh id is never one in use either. */
    int setStoredScales (const std::vector<ScaleType>& stored);

    /** Erases the first entry with this id; false when there is none. */
    bool removeScale (u16 id);

    bool findMask (u16 id, u16& mask) const noexcept;
    bool contains (u16 id) const noexcept;

    /** A scale moved from one type to another (0 for none): counts the scales of the process
        that use each user id, so that a fresh id never names what a riff plays (its project
        would find another scale under it). Lock- and allocation-free: the audio thread sets
        types too. */
    void noteUse (u16 previous, u16 next) noexcept;

    /** Whether some scale of the process uses this user id. */
    bool isInUse (u16 id) const noexcept { return users[id].load() != 0; }

private:
    UserScales() = default;

    /** The ids taken so far, and where to find a fresh one: after the last entry's id (afterLast)
        when free, else the largest + 1, else the lowest free one; ids never wrap. 0 when none is
        left. Ids are only ever taken, so each look-up is constant in amortised time. */
    class IdSpace
    {
    public:
        IdSpace();
        void take (u16 id);

        /** Takes the ids scales use (isInUse). */
        void takeInUse();
        bool isTaken (u16 id) const { return taken[id]; }
        u16 fresh (int afterLast);

    private:
        std::vector<bool> taken;
        int largest = Global::firstUserScaleId - 1;
        int lowestFree = Global::firstUserScaleId;
    };

    /** Puts newScales in place; the caller holds the lock. */
    void replace (std::vector<ScaleType> newScales);

    /** Brings the look-up table's entry for id in line with the list (under the lock). */
    void publish (u16 id);

    // An entry holds the scale's pitch-class mask with the top bit set, or 0 when no scale has the id.
    static constexpr u16 present = 0x8000;

    mutable std::mutex mutex;
    std::vector<ScaleType> scales;
    std::array<std::atomic<u16>, 0x10000> masks {};
    std::array<std::atomic<u16>, 0x10000> users {};
};
} // namespace zarvel
