#pragma once

#include <juce_core/juce_core.h>
#include <memory>
#include <thread>

namespace zarvel
{
/**
    The presets document of one presets file, shared by every plug-in instance of the process that
    uses that file, so a save by one instance never drops a preset another instance stored.

    Every access holds `lock`. The audio thread never touches it: fast presets chosen by a
    controller are loaded on the message thread. A file of some hundred presets takes a good part
    of a second to parse, so that happens on a loader thread while the plug-in is being built.
*/
class PresetStore
{
public:
    static constexpr int numFastPresets = 16;

    /** The store of this file, loading it when no instance of the process has it open yet. */
    static std::shared_ptr<PresetStore> forFile (const juce::File& presetsFile);

    /** Reads the file on a thread of its own, which holds `lock` until the document is ready: every
        access waits for it, building the plug-in does not. */
    explicit PresetStore (const juce::File& presetsFile);
    ~PresetStore();

    /** Writes the document to the file; false when it could not be written (the old file then stays). */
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

private:
    void load();

    bool unreadableFileInPlace = false;
    std::thread loader;

    JUCE_DECLARE_NON_COPYABLE (PresetStore)
};
} // namespace zarvel
