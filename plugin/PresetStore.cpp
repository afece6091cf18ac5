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

PresetStore::Hooks PresetStore::hooks;

PresetStore::PresetStore (const juce::File& presetsFile)
    : file (presetsFile),
      xml (emptyDocument())
{
    for (int s = 0; s < numFastPresets; ++s)
        fastPresetNames.add ({});

    // Without a file there is nothing to wait for: the new one is written at once.
    if (! file.existsAsFile())
        load();
    else
        loader = std::thread ([this] { load(); });
}

PresetStore::~PresetStore()
{
    if (loader.joinable())
        loader.join();
}

std::unique_ptr<juce::XmlElement> PresetStore::emptyDocument()
{
    auto document = std::make_unique<juce::XmlElement> ("KestravaZarvel_Presets");

    for (int s = 0; s < numFastPresets; ++s)
        document->setAttribute (slotAttribute (s), juce::String());

    return document;
}

void PresetStore::load()
{
    std::unique_ptr<juce::XmlElement> document;
    bool unreadable = false;

    // Parsed without the lock: the editor reads the (empty) document meanwhile.
    if (file.existsAsFile())
    {
        document = Storage::readXml (file, Storage::presetsRoot);

        // A file we cannot read is the user's data: keep it aside rather than overwrite it.
        if (document == nullptr)
            unreadable = ! Storage::moveAside (file);
    }

    if (hooks.parsed)
        hooks.parsed();

    takeIn (std::move (document), unreadable);
}

void PresetStore::takeIn (std::unique_ptr<juce::XmlElement> document, bool unreadable)
{
    const juce::ScopedLock sl (lock);
    const bool fresh = document == nullptr;

    unreadableFileInPlace = unreadable;
    xml = fresh ? emptyDocument() : std::move (document);
    fastPresetNames.clear();

    for (int s = 0; s < numFastPresets; ++s)
        fastPresetNames.add (xml->getStringAttribute (slotAttribute (s)));

    loaded = true;

    if (fresh)
        save();

    // Told before the waiters wake, so a message loop run after the wait delivers the news.
    for (auto* l : loadListeners)
        l->presetsLoaded();

    loadListeners.clear();
    loadedEvent.signal();
}

bool PresetStore::addLoadListener (LoadListener* listener)
{
    const juce::ScopedLock sl (lock);

    if (loaded)
        return false;

    loadListeners.addIfNotAlreadyThere (listener);
    return true;
}

void PresetStore::removeLoadListener (LoadListener* listener)
{
    const juce::ScopedLock sl (lock);
    loadListeners.removeAllInstancesOf (listener);
}

void PresetStore::waitUntilLoaded() const
{
    if (loaded)
        return;

    if (hooks.waiting)
        hooks.waiting();

    loadedEvent.wait();
}

bool PresetStore::save()
{
    // Before the file is in, the document is empty: written, it would replace every preset.
    if (! loaded)
        return false;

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
