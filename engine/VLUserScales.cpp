#include "VLUserScales.h"
#include "VLGlobal.h"

VLUserScales& VLUserScales::getInstance()
{
    static VLUserScales instance;
    return instance;
}

u16 VLUserScales::addUserScale (const juce::String& name, const std::set<u8>& notes, u16 id)
{
    auto& self = getInstance();
    const std::lock_guard<std::mutex> guard (self.mutex);

    if (id == 0)
        id = self.scales.empty() ? VLGlobal::firstUserScaleId : (u16) (self.scales.back().id + 1);

    self.scales.emplace_back (name, notes, id);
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
    scales.swap (newScales);
}

bool VLUserScales::removeScale (u16 id)
{
    const std::lock_guard<std::mutex> guard (mutex);

    for (auto it = scales.begin(); it != scales.end(); ++it)
    {
        if (it->id == id)
        {
            scales.erase (it);
            return true;
        }
    }

    return false;
}

bool VLUserScales::findMask (u16 id, u16& mask) const
{
    const std::lock_guard<std::mutex> guard (mutex);

    for (auto& s : scales)
    {
        if (s.id == id)
        {
            mask = s.notesMask();
            return true;
        }
    }

    return false;
}

bool VLUserScales::contains (u16 id) const
{
    u16 mask;
    return findMask (id, mask);
}
