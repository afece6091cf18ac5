#pragma once

#include "MidiManager.h"
#include "PresetStore.h"
#include "ScalesStore.h"
#include "Riff.h"
#include "UndoManager.h"
#include <juce_audio_processors/juce_audio_processors.h>

namespace zarvel
{
/** The lock mode of the note grid. */
enum class LockMode : i32
{
    none = 0,
    lockNotes = 1,
    lockSteps = 2
};

class ManagerListener
{
public:
    virtual ~ManagerListener() = default;
    virtual void selectedRiffChanged (u8) {}
    virtual void lockModeChanged (LockMode) {}
    virtual void assignedFastPresetChanged (int /*preset*/, int /*slot*/) {}
    virtual void loadedPresetChanged (juce::String) {}
    virtual void loadedFastPresetChanged (int) {}
    virtual void collapsedChanged (bool) {}
    virtual void allModeChanged (bool) {}
    virtual void userScalesUpdated() {}

    /** The presets were read from the file: when the plug-in started (the presets and slots read
        before were an empty list), or again after another program changed it. */
    virtual void presetsLoaded() {}

    /** The presets file took (written) or could not take (not written) a change this instance
        made; a change that could not be written holds for this session and is written with the
        next change that can be. */
    virtual void presetChangeStored (const PresetChange&, bool /*written*/) {}
    virtual void editorSizeChanged (int, int) {}

    /** The play head's playing flag, pre-roll flag or tempo changed: read them from the play head. */
    virtual void transportChanged() {}
};

/**
    The model of one plug-in instance: the four riffs, selection, modes, undo history, MIDI
    manager, presets and user scales, and the plug-in state.
*/
class Manager : public Notifier<ManagerListener>,
                private PresetStore::Client,
                private ScalesStore::Follower
{
public:
    using Listener = ManagerListener;

    static constexpr int defaultEditorWidth = 1024, defaultEditorHeight = 768;
    static constexpr int minEditorWidth = 256, minEditorHeight = 144, maxEditorWidth = 4096, maxEditorHeight = 2304;

    /** devices null means the computer's own MIDI devices. */
    Manager (juce::AudioProcessor& processor, Playhead& playhead, std::unique_ptr<MidiDevices> devices = nullptr);
    ~Manager() override;

    //==============================================================================
    void setSelectedRiff (u8 riff);
    void setAllMode (bool on);
    void setLockMode (LockMode mode);
    void setEditorSize (int width, int height);

    /** The selected riff. */
    Riff& selected() const { return *sequencers[selectedRiff.load()]; }

    //==============================================================================
    void saveStateToXml (juce::XmlElement* element, bool presetOnly);
    void loadStateFromXml (juce::XmlElement* element, bool presetOnly);

    //==============================================================================
    // Presets and fast presets (message thread). Every change shows at once and is written by the
    // presets store's thread: whether the file took it comes as presetChangeStored. Until the
    // presets file is read (presetsLoaded) the list is empty; changes made meanwhile are applied
    // to the file's presets once they are in.

    /** Writes the presets file now with every change it does not hold yet, and waits for it: false
        when it could not be written. */
    bool savePresetsToStorage();
    /** Stores the current state as the preset name and makes it the loaded one. A name no preset
        has keeps its first Xml::maxNameLength characters. */
    void savePreset (juce::String name);
    void loadPreset (juce::String name);
    void removePreset (juce::String name);
    void setAssignedFastPresetForPreset (int presetIndex, int slot);
    /** Puts the preset of this name into a fast-preset slot (none when negative), taking the slot
        from the preset that held it; nothing when no preset has the name. */
    void setAssignedFastPresetForPreset (const juce::String& name, int slot);
    juce::String getPresetName (int index) const;
    int getNumPresets() const;
    /** Saves into a slot: over its preset, or as a new preset in a free slot. A new preset is
        named "Preset N" (the first N no preset has) when the file takes it: another program may
        have taken the name this instance shows, or the slot, since it last read the file. The
        preset is kept either way, in no slot when the slot was taken. */
    void saveFastPreset (u8 slot);

    /** Adds presets (read from preset files) under names no preset has: their own (cut as
        savePreset cuts it), or one counted on from it ("Bass_2", "Lead 10"). Returns the names
        given. */
    juce::StringArray addPresets (std::vector<std::unique_ptr<juce::XmlElement>> presets);

    /** Has the presets file read again when another program changed it (a cheap look at it);
        presetsLoaded tells when it is in. */
    void checkPresetsFile() { presets->checkForChanges(); }

    /** Any thread, the audio thread included: loads the preset of a fast-preset slot on the
        message thread, so the audio thread never reads the presets document. */
    void requestFastPresetLoad (int slot);

    /** The audio thread, after a block that changed the play head's playing flag, pre-roll flag or
        tempo: tells the listeners, so that the editor's animations need not poll a transport that
        stands still. Allocation- and lock-free there. */
    void transportChanged() const { notify (transportNote); }

    //==============================================================================
    // User scales (message thread)

    /** Adds the selected riff's sounding classes in its range (with the key) as a new user scale,
        gives it to that riff and stores the scales file. An empty name does nothing. False when
        no id was left or the file could not be written (the scale then stays for this session,
        and the next save that succeeds writes it). */
    bool saveUserScale (juce::String name);

    /** Removes a user scale; riffs that used it fall back to "Chromatic". False when the scales
        file could not be written. */
    bool removeUserScale (u16 id);

    /** Writes the scales file from the process-wide table; false when it could not be written. */
    bool saveUserScalesToStorage();

    /** Takes the scales file in when another program changed it (a cheap look at it first); true
        when the table was read again. */
    bool checkScalesFile();

    //==============================================================================
    /** Writes the selected riff (format 0, with the tempo) or, in all mode, every active riff
        (format 1) as a standard MIDI file. The old file is replaced only when the whole file was
        written; false otherwise. */
    bool exportToMidiFile (const juce::File& file);

    //==============================================================================
    juce::File storageFolder;
    juce::AudioProcessor& processor;
    Playhead& playhead;
    std::array<std::unique_ptr<Riff>, 4> sequencers;
    std::atomic<u8> selectedRiff { 0 };
    UndoManager undoManager;
    MidiManager midiManager;
    juce::File presetsFile;
    std::shared_ptr<PresetStore> presets;
    juce::File scalesFile;
    ScalesStore& scales;
    std::atomic<int> loadedFastPreset { -1 };
    juce::String loadedPreset;
    std::atomic<bool> allMode { false };
    std::atomic<LockMode> lockMode { LockMode::none };
    std::atomic<int> editorWidth { defaultEditorWidth };
    std::atomic<int> editorHeight { defaultEditorHeight };

private:
    // The notifications the audio thread may send (mapped controllers), by id.
    enum Notification : int
    {
        selectedRiffNote,
        allModeNote,
        lockModeNote,
        fastPresetRequestNote,
        transportNote,
        presetsLoadedNote
    };
    void deliver (int id, Delivery& d) override;

    // The fast-preset slot last asked for and not yet loaded; -1 for none.
    std::atomic<int> requestedFastPreset { -1 };

    void presetsRead (const std::vector<PresetStore::Rename>& renamed) override;
    void changesStored (const std::vector<PresetChange>&, bool written) override;
    void userScalesRenumbered (const UserScales::Renumbering&) override;
    /** The current preset part of the state, as a preset of that name. */
    PresetsDocument::Element presetOfState (const juce::String& name);
    void savePresetAs (const juce::String& name, const PresetChange&);
    void updateEditTargets();
    void postLoadedPreset();
    /** Drops a loaded-preset name the presets document does not hold and finds its slot. Under the
        presets lock. */
    void checkLoadedPreset();
    juce::String getLoadedPreset() const;
    void setLoadedPreset (const juce::String& name);

    juce::CriticalSection loadedPresetLock;

    JUCE_DECLARE_NON_COPYABLE (Manager)
};
} // namespace zarvel
