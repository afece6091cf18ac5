#pragma once

#include "Notifier.h"
#include "PendingPosts.h"
#include "ScaleType.h"
#include <atomic>

namespace zarvel
{
/**
    The key and scale of one riff.

    Key, type id and the type's pitch-class set are held together in one atomic word: the audio
    thread always reads a consistent triple, and the set is a copy, so removing or adding user
    scales anywhere in the process can never leave a riff reading freed memory.
*/
class ScaleListener
{
public:
    virtual ~ScaleListener() = default;
    virtual void scaleKeyChanged (u8 /*key*/) {}
    virtual void scaleTypeChanged (u8 /*typeIdLowByte*/) {}
};

class Scale : public Notifier<ScaleListener>
{
public:
    using Listener = ScaleListener;

    static constexpr u16 defaultTypeId = 4;

    Scale();
    ~Scale() override;

    u8 getKey() const noexcept { return unpackKey (state.load()); }
    u16 getTypeId() const noexcept { return unpackType (state.load()); }
    u16 getNotesMask() const noexcept { return unpackMask (state.load()); }
    std::set<u8> getNotes() const;

    /** True when pitch class c (above the key) is in the set. */
    bool contains (int pitchClass) const noexcept;

    /** Selects a factory or user scale type by id. Returns false (changing and posting nothing)
        for id 0 or an id that no scale has; on success it always posts, the id changed or not. */
    bool setType (u16 id);

    /** Stores the key (0 to 11) and posts when it differs; a key above 11 is ignored. */
    void setKey (u8 key);

    /** setType and setKey for an edit that sends its notifications once it has let go of the
        riff lock: they record them in posts instead. True when the setter would have posted. */
    bool storeType (u16 id, PendingPosts& posts);
    bool storeKey (u8 key, PendingPosts& posts);

    /** The user scale of id from took id to: a scale still on from moves to to, with the pitch
        classes of to (those of the scale it played), and posts. False (changing nothing) when it
        is on another type by now or no scale has id to. */
    bool storeRenumbered (u16 from, u16 to, PendingPosts& posts);

    /** The nearest pitch within low..high whose class is in the scale, searching from pitch,
        alternately up and down (up first when upFirst). When no pitch in the bounds qualifies the
        start pitch clamped into the bounds is returned. */
    int fitPitch (int pitch, int low, int high, bool upFirst) const noexcept;

    /** Finds the pitch-class mask of a scale type id among factory and user scales. */
    static bool findMask (u16 id, u16& mask);

private:
    enum Notification : int
    {
        keyNote,
        typeNote
    };
    void deliver (int id, Delivery& d) override;

    // The atomic stores of the setters: true when the state changed.
    bool exchangeType (u16 id);
    bool exchangeKey (u8 key) noexcept;

    static u64 pack (u8 key, u16 typeId, u16 mask) noexcept { return (u64) key | ((u64) typeId << 8) | ((u64) mask << 24); }
    static u8 unpackKey (u64 s) noexcept { return (u8) (s & 0xff); }
    static u16 unpackType (u64 s) noexcept { return (u16) ((s >> 8) & 0xffff); }
    static u16 unpackMask (u64 s) noexcept { return (u16) ((s >> 24) & 0xfff); }

    std::atomic<u64> state;
};
} // namespace zarvel
