/*
 * Holds the process-wide list of user scales behind a mutex and mirrors it in an atomic table
 * indexed by id, so findMask and contains answer without locking. Every change copies the old
 * list, updates the list, then calls publish. Publish writes each present id's mask and clears ids
 * of the old list that are gone. freshId picks the id for addUserScale when the requested one is
 * below the first user id or already taken.
 */
#include "VLUserScales.h"
#include "VLGlobal.h"

VLUserScales& VLUserScales::getInstance()
{
    static VLUserScales instance;
    return instance;
}

bool VLUserScales::isTaken (u16 id) const
{
    for (auto& s : scales)
        if (s.id == id)
            return true;

    return false;
}

u16 VLUserScales::freshId() const
{
    constexpr int maxId = 0xffff;
    const int first = VLGlobal::firstUserScaleId;

    // Tries last id + 1, then largest + 1, then the lowest free one. With ids [60, 58] it returns
    // 59, and with [58, 60, 59] it returns 61. Only when 0xffff is taken does it scan from the
    // first user id, returning 0 when every id is taken.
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

u16 VLUserScales::addUserScale (const juce::String& name, const std::set<u8>& notes, u16 id)
{
    auto& self = getInstance();
    const std::lock_guard<std::mutex> guard (self.mutex);

    if (id < VLGlobal::firstUserScaleId || self.isTaken (id))
        id = self.freshId();

    if (id == 0)
        return 0;

    // Class 0 is always present and classes of 12 or more are dropped: notes {4, 7, 15} keep {0,
    // 4, 7}.
    std::set<u8> classes { 0 };
    for (auto c : notes)
        if (c < 12)
            classes.insert (c);

    // The old list goes to publish so that vanished ids get cleared; an add removes none, so the
    // clearing pass finds nothing.
    const auto before = self.scales;
    self.scales.emplace_back (name, classes, id);
    self.publish (before);
    return id;
}

std::vector<VLScaleType> VLUserScales::getScales() const
{
    const std::lock_guard<std::mutex> guard (mutex);
    return scales;
}

void VLUserScales::setScales (std::vector<VLScaleType> newScales)
{
    const std::lock_guard<std::mutex> guard (mutex);
    // After the swap newScales holds the old list, which publish uses to clear ids the new list
    // lacks.
    scales.swap (newScales);
    publish (newScales);
}

bool VLUserScales::removeScale (u16 id)
{
    const std::lock_guard<std::mutex> guard (mutex);

    for (auto it = scales.begin(); it != scales.end(); ++it)
    {
        if (it->id == id)
        {
            const auto before = scales;
            scales.erase (it);
            publish (before);
            return true;
        }
    }

    return false;
}

void VLUserScales::publish (const std::vector<VLScaleType>& before)
{
    // Backwards, so that of two entries with one id the first is what the table holds.
    for (auto it = scales.rbegin(); it != scales.rend(); ++it)
        masks[it->id].store ((u16) (it->notesMask() | present));

    // Runs after the new masks are written, so an id kept in both lists is never zeroed; an id
    // only in the old list is, e.g. removing 60 from [58, 60] clears entry 60.
    for (auto& s : before)
        if (! isTaken (s.id))
            masks[s.id].store (0);
}

bool VLUserScales::findMask (u16 id, u16& mask) const noexcept
{
    const auto entry = masks[id].load();

    // 0 marks an absent id; the present bit keeps a scale's entry nonzero even when its mask is 0,
    // and is stripped here.
    if (entry == 0)
        return false;

    mask = (u16) (entry & ~present);
    return true;
}

bool VLUserScales::contains (u16 id) const noexcept
{
    return masks[id].load() != 0;
}
