#include "UserScales.h"
#include "Global.h"

namespace zarvel
{
UserScales& UserScales::getInstance()
{
    static UserScales instance;
    return instance;
}

bool UserScales::isTaken (u16 id) const
{
    for (auto& s : scales)
        if (s.id == id)
            return true;

    return false;
}

u16 UserScales::freshId() const
{
    constexpr int maxId = 0xffff;
    const int first = Global::firstUserScaleId;

    const int afterLast = scales.empty() ? first : scales.back().id + 1;
    if (afterLast >= first && afterLast <= maxId && ! isTaken ((u16) afterLast))
        return (u16) afterLast;

    int largest = first - 1;
    for (auto& s : scales)
        largest = juce::jmax (largest, (int) s.id);

    if (largest + 1 <= maxId)
        return (u16) (largest + 1);

    for (int id = first; id <= maxId; ++id)
        if (! isTaken ((u16) id))
            return (u16) id;

    return 0;
}

u16 UserScales::addUserScale (const juce::String& name, const std::set<u8>& notes, u16 id)
{
    auto& self = getInstance();
    const std::lock_guard<std::mutex> guard (self.mutex);

    if (id < Global::firstUserScaleId || self.isTaken (id))
        id = self.freshId();

    if (id == 0)
        return 0;

    std::set<u8> classes { 0 };
    for (auto c : notes)
        if (c < 12)
            classes.insert (c);

    self.scales.emplace_back (name, classes, id);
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
