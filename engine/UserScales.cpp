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

u16 UserScales::freshId (const std::vector<ScaleType>& list, const std::vector<bool>& reserved)
{
    const int first = Global::firstUserScaleId;

    const auto isTaken = [&] (int id) {
        if ((size_t) id < reserved.size() && reserved[(size_t) id])
            return true;

        for (auto& s : list)
            if (s.id == id)
                return true;

        return false;
    };

    const int afterLast = list.empty() ? first : list.back().id + 1;

    if (afterLast >= first && afterLast <= maxId && ! isTaken (afterLast))
        return (u16) afterLast;

    int largest = first - 1;

    for (auto& s : list)
        largest = juce::jmax (largest, (int) s.id);

    for (int id = (int) reserved.size() - 1; id > largest; --id)
        if (reserved[(size_t) id])
            largest = id;

    if (largest + 1 <= maxId)
        return (u16) (largest + 1);

    for (int id = first; id <= maxId; ++id)
        if (! isTaken (id))
            return (u16) id;

    return 0;
}

u16 UserScales::addUserScale (const juce::String& name, const std::set<u8>& notes, u16 id)
{
    auto& self = getInstance();
    const std::lock_guard<std::mutex> guard (self.mutex);

    if (id < Global::firstUserScaleId || self.masks[id].load() != 0)
        id = freshId (self.scales, {}); // a taken id has its mask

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

void UserScales::setStoredScales (const std::vector<ScaleType>& stored)
{
    // The ids the entries keep, known before any entry gets a fresh one: an entry without an id at
    // the top of a file must not take the id of one below it, which a saved state may name.
    std::vector<bool> kept ((size_t) maxId + 1, false);
    std::vector<bool> keeps;

    for (auto& s : stored)
    {
        keeps.push_back (s.id >= Global::firstUserScaleId && ! kept[s.id]);

        if (keeps.back())
            kept[s.id] = true;
    }

    std::vector<ScaleType> list;

    for (size_t i = 0; i < stored.size(); ++i)
    {
        const auto id = keeps[i] ? stored[i].id : freshId (list, kept);

        if (id != 0)
            list.emplace_back (stored[i].name, scaleClasses (stored[i].notes), id);
    }

    const std::lock_guard<std::mutex> guard (mutex);
    replace (std::move (list));
}

void UserScales::replace (std::vector<ScaleType> newScales)
{
    scales.swap (newScales);

    // Entries that stay are written before removed ones are cleared, so a scale kept across the
    // change never reads as missing.
    for (auto& s : scales)
        publish (s.id);

    for (auto& s : newScales)
        publish (s.id);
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
} // namespace zarvel
