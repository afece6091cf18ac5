#pragma once

#include <juce_core/juce_core.h>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace zarvel
{
/**
    The presets document of one presets file, shared by every plug-in instance of the process that
    uses that file, so a save by one instance never drops a preset another instance stored.

    Every access holds `lock`. The audio thread never touches it: fast presets chosen by a
    controller are loaded on the message thread. A file of some thousand presets takes seconds to
    parse, so a loader thread reads it into a document of its own, without the lock, and takes it
    in under the lock at the end. Until then the document is empty and every slot free; whoever
    changes the document waits for the load first (waitUntilLoaded), so nothing done meanwhile is
    lost or written over the file as a partial list.
*/
class PresetStore
{
public:
    static constexpr int numFastPresets = 16;

    /** The store of this file, loading it when no instance of the process has it open yet. */
    static std::shared_ptr<PresetStore> forFile (const juce::File& presetsFile);

    /** Reads the file on a thread of its own; building the plug-in does not wait for it. */
    explicit PresetStore (const juce::File& presetsFile);
    ~PresetStore();

    /** Told once, on the loader thread under `lock`, when the file's document has been taken in. */
    struct LoadListener
    {
        virtual ~LoadListener() = default;
        virtual void presetsLoaded() = 0;
    };

    /** Registers a listener unless the document is loaded already; false then. */
    bool addLoadListener (LoadListener*);
    void removeLoadListener (LoadListener*);

    /** True once the file's document is in; any thread. */
    bool isLoaded() const noexcept { return loaded.load(); }

    /** Blocks until the file's document is in. Call it before changing the document, without `lock`. */
    void waitUntilLoaded() const;

    /** Writes the document to the file; false when it could not be written (the old file then
        stays), and before the file's document is in. */
    bool save();

    /** The name of the child element at position index, empty when out of range or unnamed. */
    juce::String getPresetName (int index) const;

    /** The first preset element with this name (exact comparison), or null. */
    juce::XmlElement* findPreset (const juce::String& name) const;

    int indexOfPreset (const juce::String& name) const;
    int slotOf (const juce::String& name) const;

    /** Sets a slot's name and its root attribute. */
    void setSlot (int slot, const juce::String& name);

    static juce::String slotAttribute (int slot) { return "f-" + juce::String (slot); }

    const juce::File file;
    juce::CriticalSection lock;
    std::unique_ptr<juce::XmlElement> xml;
    juce::StringArray fastPresetNames;

    /** For tests: run on the loader thread once the file is parsed, before the document is taken
        in, and on a thread about to wait for the load. Set before the store is made. */
    struct Hooks
    {
        std::function<void()> parsed, waiting;
    };
    static Hooks hooks;

private:
    void load();
    static std::unique_ptr<juce::XmlElement> emptyDocument();
    void takeIn (std::unique_ptr<juce::XmlElement> document, bool unreadable);

    bool unreadableFileInPlace = false;
    std::atomic<bool> loaded { false };
    juce::WaitableEvent loadedEvent { true };
    juce::Array<LoadListener*> loadListeners;
    std::thread loader;

    JUCE_DECLARE_NON_COPYABLE (PresetStore)
};
} // namespace zarvel
