#include "UserScales.h"
#include "Global.h"

namespace zarvel
{
namespace
{
    constexpr int maxId = 0xffff;

    /** Class 0 and the classes of notes that are below 12. */
    std::set<u8> scaleClasses (const std::set<u8>& notes)
    {
        std::set<u8> classes { 0 };

        for (auto c : notes)
            if (c < 12)
                classes.insert (c);

        return classes;
    }
} // namespace

UserScales& UserScales::getInstance()
{
    static UserScales instance;
    return instance;
}

UserScales::IdSpace::IdSpace()
    : taken ((size_t) maxId + 1, false)
{}

void UserScales::IdSpace::takeInUse()
{
    const auto& self = getInstance();

    for (int id = Global::firstUserScaleId; id <= maxId; ++id)
        if (self.isInUse ((u16) id))
            take ((u16) id);
}

void UserScales::IdSpace::take (u16 id)
{
    taken[id] = true;
    largest = juce::jmax (largest, (int) id);
}

u16 UserScales::IdSpace::fresh (int afterLast)
{
    if (afterLast >= Global::firstUserScaleId && afterLast <= maxId && ! taken[(size_t) afterLast])
        return (u16) afterLast;

    if (largest + 1 <= maxId)
        return (u16) (largest + 1);

    // Ids are only taken while the space lives, so the lowest free one only ever moves up: the
    // search goes over the space once, however many entries ask.
    while (lowestFree <= maxId && taken[(size_t) lowestFree])
        ++lowestFree;

    return lowestFree <= maxId ? (u16) lowestFree : (u16) 0;
}

u16 UserScales::addUserScale (const juce::String& name, const std::set<u8>& notes, u16 id)
{
    auto& self = getInstance();
    const std::lock_guard<std::mutex> guard (self.mutex);

    if (id < Global::firstUserScaleId || self.masks[id].load() != 0) // a taken id has its mask
    {
        IdSpace space;

        for (auto& scale : self.scales)
            space.take (scale.id);

        space.takeInUse();

        id = space.fresh (self.scales.empty() ? Global::firstUserScaleId : self.scales.back().id + 1);
    }

    if (id == 0)
        return 0;

    self.scales.emplace_back (name, scaleClasses (notes), id);
    self.publish (id);
    return id;
}

std::vector<ScaleType> UserScales::getScales() const
{
    const std::lock_guard<std::mutex> guard (mutex);
    return scales;
}

void UserScales::setScales (std::vector<ScaleType> newScales)
{
    const std::lock_guard<std::mutex> guard (mutex);
    replace (std::move (newScales));
}

int UserScales::setStoredScales (const std::vector<ScaleType>& stored)
{
    // The ids the entries keep are taken before any entry gets a fresh one: an entry without an id
    // at the top of a file must not take the id of one below it, which a saved state may name.
    IdSpace space;
    std::vector<bool> keeps;
    keeps.reserve (stored.size());

    for (auto& s : stored)
    {
        keeps.push_back (s.id >= Global::firstUserScaleId && ! space.isTaken (s.id));

        if (keeps.back())
            space.take (s.id);
    }

    space.takeInUse();

    std::vector<ScaleType> list;
    list.reserve (std::min (stored.size(), (size_t) maxId + 1));
    int dropped = 0;

    for (size_t i = 0; i < stored.size(); ++i)
    {
        auto id = stored[i].id;

        if (! keeps[i])
        {
            id = space.fresh (list.empty() ? Global::firstUserScaleId : list.back().id + 1);

            if (id == 0)
            {
                ++dropped;
                continue;
            }

            space.take (id);
        }

        list.emplace_back (stored[i].name, scaleClasses (stored[i].notes), id);
    }

    const std::lock_guard<std::mutex> guard (mutex);
    replace (std::move (list));
    return dropped;
}

void UserScales::replace (std::vector<ScaleType> newScales)
{
    scales.swap (newScales);

    // Entries that stay are written before removed ones are cleared, so a scale kept across the
    // change never reads as missing. Of two entries with one id, the first is what the table
    // holds; one pass over each list, as a file may hold tens of thousands.
    std::vector<bool> written ((size_t) maxId + 1, false);

    for (auto& s : scales)
    {
        if (! written[s.id])
            masks[s.id].store ((u16) (s.notesMask() | present));

        written[s.id] = true;
    }

    for (auto& s : newScales)
    {
        if (! written[s.id])
            masks[s.id].store (0);

        written[s.id] = true;
    }
}

bool UserScales::removeScale (u16 id)
{
    const std::lock_guard<std::mutex> guard (mutex);

    for (auto it = scales.begin(); it != scales.end(); ++it)
    {
        if (it->id == id)
        {
            scales.erase (it);
            publish (id);
            return true;
        }
    }

    return false;
}

void UserScales::publish (u16 id)
{
    // Of two entries with one id, the first is what the table holds.
    for (auto& s : scales)
    {
        if (s.id == id)
        {
            masks[id].store ((u16) (s.notesMask() | present));
            return;
        }
    }

    masks[id].store (0);
}

bool UserScales::findMask (u16 id, u16& mask) const noexcept
{
    const auto entry = masks[id].load();

    if (entry == 0)
        return false;

    mask = (u16) (entry & ~present);
    return true;
}

bool UserScales::contains (u16 id) const noexcept
{
    return masks[id].load() != 0;
}

void UserScales::noteUse (u16 previous, u16 next) noexcept
{
    if (previous == next)
        return;

    if (previous >= Global::firstUserScaleId)
        users[previous].fetch_sub (1);

    if (next >= Global::firstUserScaleId)
        users[next].fetch_add (1);
}
} // namespace zarvel
