#include "PresetStore.h"
#include "Storage.h"
#include <map>
#include <mutex>

namespace zarvel
{
std::shared_ptr<PresetStore> PresetStore::forFile (const juce::File& presetsFile)
{
    static std::mutex mutex;
    static std::map<juce::String, std::weak_ptr<PresetStore>> stores;

    const std::lock_guard<std::mutex> guard (mutex);
    auto& slot = stores[presetsFile.getFullPathName()];

    if (auto existing = slot.lock())
        return existing;

    auto store = std::make_shared<PresetStore> (presetsFile);
    slot = store;
    return store;
}

PresetStore::PresetStore (const juce::File& presetsFile)
    : file (presetsFile)
{
    if (! file.existsAsFile())
    {
        load();
        return;
    }

    // The loader takes the lock before this constructor returns, so nobody sees the document unread.
    juce::WaitableEvent locked;

    loader = std::thread ([this, &locked] {
        const juce::ScopedLock sl (lock);
        locked.signal();
        load();
    });

    locked.wait();
}

PresetStore::~PresetStore()
{
    if (loader.joinable())
        loader.join();
}

void PresetStore::load()
{
    if (file.existsAsFile())
    {
        xml = Storage::readXml (file);

        // A file we cannot read is the user's data: keep it aside rather than overwrite it.
        if (xml == nullptr)
            unreadableFileInPlace = ! Storage::moveAside (file);
    }

    if (xml == nullptr)
    {
        xml = std::make_unique<juce::XmlElement> ("KestravaZarvel_Presets");

        for (int s = 0; s < numFastPresets; ++s)
            xml->setAttribute (slotAttribute (s), juce::String());

        save();
    }

    fastPresetNames.clear();

    for (int s = 0; s < numFastPresets; ++s)
        fastPresetNames.add (xml->getStringAttribute (slotAttribute (s)));
}

bool PresetStore::save()
{
    // An unreadable file that could not be moved aside is never overwritten.
    if (unreadableFileInPlace)
    {
        if (file.existsAsFile() && ! Storage::moveAside (file))
            return false;

        unreadableFileInPlace = false;
    }

    return Storage::writeXml (*xml, file);
}

juce::String PresetStore::getPresetName (int index) const
{
    // getChildElement takes a negative index for the first child.
    if (index >= 0)
        if (auto* e = xml->getChildElement (index))
            return e->getStringAttribute ("name");

    return {};
}

juce::XmlElement* PresetStore::findPreset (const juce::String& name) const
{
    for (auto* e : xml->getChildIterator())
        if (e->hasAttribute ("name") && e->getStringAttribute ("name") == name)
            return e;

    return nullptr;
}

int PresetStore::indexOfPreset (const juce::String& name) const
{
    int index = 0;

    for (auto* e : xml->getChildIterator())
    {
        if (e->hasAttribute ("name") && e->getStringAttribute ("name") == name)
            return index;

        ++index;
    }

    return -1;
}

int PresetStore::slotOf (const juce::String& name) const
{
    // A free slot holds the empty name: it never matches.
    return name.isEmpty() ? -1 : fastPresetNames.indexOf (name);
}

void PresetStore::setSlot (int slot, const juce::String& name)
{
    if (slot < 0 || slot >= numFastPresets)
        return;

    fastPresetNames.set (slot, name);
    xml->setAttribute (slotAttribute (slot), name);
}
} // namespace zarvel
