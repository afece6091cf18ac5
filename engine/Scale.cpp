/*
 * Keeps a riff's key, scale type id and that type's 12-bit pitch-class mask packed into one atomic
 * word, changed by compare-exchange loops so readers get the three together. Setters either notify
 * listeners at once or record the notification in PendingPosts to be sent later. Each type change
 * reports the old and new id to UserScales' usage counts. fitPitch moves a pitch to the nearest
 * in-scale pitch within bounds.
 */
#include "Scale.h"
#include "Global.h"
#include "UserScales.h"
#include <climits>

namespace zarvel
{
// Starts in key 0 on the default factory type, its mask copied from the factory table at index id
// - 1.
Scale::Scale()
    : state (pack (0, defaultTypeId, Global::factoryScales[defaultTypeId - 1].notesMask()))
{
}

Scale::~Scale()
{
    close();
    // Reports the type being left with 0 as the next id, so UserScales can count this scale out.
    UserScales::getInstance().noteUse (getTypeId(), 0);
}

std::set<u8> Scale::getNotes() const
{
    std::set<u8> notes;
    const auto mask = getNotesMask();

    // Bit c of the mask is pitch class c above the key: mask 0b10010001 gives {0, 4, 7}.
    for (u8 c = 0; c < 12; ++c)
        if ((mask >> c) & 1u)
            notes.insert (c);

    return notes;
}

bool Scale::contains (int pitchClass) const noexcept
{
    return pitchClass >= 0 && pitchClass < 12 && ((getNotesMask() >> pitchClass) & 1) != 0;
}

bool Scale::findMask (u16 id, u16& mask)
{
    // Id 0 never has a mask; ids up to numFactoryScales index the factory table, and the rest are
    // looked up in UserScales' published table.
    if (id == 0)
        return false;

    if (id <= Global::numFactoryScales)
    {
        mask = Global::factoryScales[(size_t) id - 1].notesMask();
        return true;
    }

    return UserScales::getInstance().findMask (id, mask);
}

bool Scale::exchangeType (u16 id)
{
    u16 mask = 0;

    if (! findMask (id, mask))
        return false;

    auto old = state.load();
    // On failure compare_exchange_weak reloads old, so a key stored meanwhile by another thread is
    // kept in the new word.
    while (! state.compare_exchange_weak (old, pack (unpackKey (old), id, mask)))
    {}

    // noteUse does nothing when old and new ids are equal, so reselecting a type posts but leaves
    // the counts alone.
    UserScales::getInstance().noteUse (unpackType (old), id);
    return true;
}

bool Scale::exchangeKey (u8 key) noexcept
{
    if (key > 11)
        return false;

    auto old = state.load();

    do
    {
        // Returns false without writing when the key is already set, so setKey and storeKey post
        // only on a real change.
        if (unpackKey (old) == key)
            return false;
    } while (! state.compare_exchange_weak (old, pack (key, unpackType (old), unpackMask (old))));

    return true;
}

bool Scale::storeType (u16 id, PendingPosts& posts)
{
    if (! exchangeType (id))
        return false;

    posts.add (*this, typeNote);
    return true;
}

bool Scale::storeKey (u8 key, PendingPosts& posts)
{
    if (! exchangeKey (key))
        return false;

    posts.add (*this, keyNote);
    return true;
}

bool Scale::storeRenumbered (u16 from, u16 to, PendingPosts& posts)
{
    u16 mask = 0;

    if (from == to || ! findMask (to, mask))
        return false;

    // The classes of the scale under its new id: those the riff played, unless something set
    // the old id meanwhile (an undo, a controller) and took the classes that id has now.
    auto old = state.load();

    do
    {
        // Checked again on each retry: if another writer moved the type off from meanwhile,
        // nothing changes.
        if (unpackType (old) != from)
            return false;
    } while (! state.compare_exchange_weak (old, pack (unpackKey (old), to, mask)));

    UserScales::getInstance().noteUse (from, to);
    posts.add (*this, typeNote);
    return true;
}

bool Scale::setType (u16 id)
{
    if (! exchangeType (id))
        return false;

    notify (typeNote);
    return true;
}

void Scale::setKey (u8 key)
{
    if (exchangeKey (key))
        notify (keyNote);
}

void Scale::deliver (int id, Delivery& d)
{
    if (id == keyNote)
    {
        const auto key = d.read ([this] { return getKey(); });
        d.call ([key] (Listener& l) { l.scaleKeyChanged (key); });
    }
    else if (id == typeNote)
    {
        // Listeners get only the low byte of the id: id 300 arrives as 44.
        const auto low = d.read ([this] { return (u8) (getTypeId() & 0xff); });
        d.call ([low] (Listener& l) { l.scaleTypeChanged (low); });
    }
}

int Scale::fitPitch (int pitch, int low, int high, bool upFirst) const noexcept
{
    // Reversed bounds are swapped, so 72..60 searches 60..72.
    if (low > high)
        std::swap (low, high);

    const auto s = state.load();
    const int key = unpackKey (s);
    const u16 mask = unpackMask (s);
    const auto clamp = [low, high] (int p) { return p < low ? low : (p > high ? high : p); };
    // The class is taken relative to the key, with 24 added to keep it non-negative: pitch 62 in
    // key 2 tests bit 0.
    const auto inScale = [key, mask] (int p) { return ((mask >> ((p % 12 + 24 - key) % 12)) & 1) != 0; };

    const int start = clamp (pitch);

    // An empty mask accepts no class, so the clamped pitch is returned.
    if (mask == 0)
        return start;

    if (inScale (start))
        return start;

    // Every in-scale pitch of the bounds lies within this many steps of the start pitch.
    const long long reach = (long long) high - (long long) low + std::abs ((long long) pitch - (long long) start) + 1;

    for (long long d = 1; d <= reach; ++d)
    {
        // Computed in long long and limited to int before clamping, so a pitch near INT_MAX cannot
        // overflow; a candidate outside the bounds clamps to an edge and is tested there.
        const int first = clamp ((int) juce::jlimit<long long> (INT_MIN, INT_MAX, pitch + (upFirst ? d : -d)));
        if (inScale (first))
            return first;

        const int second = clamp ((int) juce::jlimit<long long> (INT_MIN, INT_MAX, pitch + (upFirst ? -d : d)));
        if (inScale (second))
            return second;
    }

    // Reached only when no pitch in the bounds has a class in the scale.
    return start;
}
} // namespace zarvel
