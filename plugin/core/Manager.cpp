#include "Manager.h"
#include "EditPath.h"
#include "Storage.h"
#include "Xml.h"
#include "UserScales.h"
#include "RiffMidiExport.h"

namespace zarvel
{
namespace
{
    std::array<std::unique_ptr<Riff>, 4> makeRiffs (Playhead& playhead)
    {
        std::array<std::unique_ptr<Riff>, 4> riffs;

        for (u8 i = 0; i < 4; ++i)
            riffs[i] = std::make_unique<Riff> (playhead, i);

        return riffs;
    }
}

Manager::Manager (juce::AudioProcessor& processorIn, Playhead& playheadIn, std::unique_ptr<MidiDevices> devices)
    : storageFolder (Storage::storage()),
      processor (processorIn),
      playhead (playheadIn),
      sequencers (makeRiffs (playheadIn)),
      undoManager (processorIn.getCallbackLock(), { sequencers[0].get(), sequencers[1].get(), sequencers[2].get(), sequencers[3].get() }),
      midiManager (&sequencers, processorIn.getCallbackLock(), std::move (devices)),
      presetsFile (storageFolder.getChildFile ("presets.xml")),
      presets (PresetStore::forFile (presetsFile)),
      scalesFile (storageFolder.getChildFile ("scales.xml")),
      scales (ScalesStore::forFile (scalesFile))
{
    updateEditTargets();

    // Its riffs follow user scales that take other ids when any instance reads the file.
    ScalesStore::addFollower (this);

    // Read again only when it changed: scales this process could not write yet stay.
    scales.refresh();
    presets->addClient (this);
}

Manager::~Manager()
{
    ScalesStore::removeFollower (this);

    // What this instance changed is the store's: written while another instance uses the file,
    // and otherwise written (or kept beside the file) as the store goes with this instance.
    presets->removeClient (this);
    close();

    for (auto& riff : sequencers)
        riff.reset();
}

//==============================================================================
void Manager::updateEditTargets()
{
    const auto targets = EditTargets::ofSelection (*this);

    for (u8 i = 0; i < 4; ++i)
        sequencers[i]->setEditTarget (targets.contains (i));
}

void Manager::setSelectedRiff (u8 riff)
{
    if (riff > 3)
        return;

    {
        // Controllers select riffs on the audio thread, the editor on the message thread: under the
        // callback lock the selection and the edit targets always change together.
        const juce::ScopedLock sl (processor.getCallbackLock());

        if (riff == selectedRiff.load())
            return;

        selectedRiff = riff;
        updateEditTargets();
    }

    notify (selectedRiffNote);
}

void Manager::setAllMode (bool on)
{
    {
        const juce::ScopedLock sl (processor.getCallbackLock());
        allMode = on;
        updateEditTargets();
    }

    notify (allModeNote);
}

void Manager::setLockMode (LockMode mode)
{
    if ((int) mode < 0 || (int) mode > 2 || mode == lockMode.load())
        return;

    lockMode = mode;
    notify (lockModeNote);
}

void Manager::setEditorSize (int width, int height)
{
    editorWidth = juce::jlimit (minEditorWidth, maxEditorWidth, width);
    editorHeight = juce::jlimit (minEditorHeight, maxEditorHeight, height);
    postRead ([this] { return std::make_pair (editorWidth.load(), editorHeight.load()); },
              [] (Listener& l, std::pair<int, int> size) { l.editorSizeChanged (size.first, size.second); });
}

//==============================================================================
juce::String Manager::getLoadedPreset() const
{
    const juce::ScopedLock sl (loadedPresetLock);
    return loadedPreset;
}

void Manager::setLoadedPreset (const juce::String& name)
{
    const juce::ScopedLock sl (loadedPresetLock);
    loadedPreset = name;
}

void Manager::postLoadedPreset()
{
    postTo ([this] (Delivery& d) {
        const auto name = d.read ([this] { return getLoadedPreset(); });
        d.call ([&] (Listener& l) { l.loadedPresetChanged (name); });
        const int slot = d.read ([this] { return loadedFastPreset.load(); });
        d.call ([slot] (Listener& l) { l.loadedFastPresetChanged (slot); });
    });
}

//==============================================================================
void Manager::saveStateToXml (juce::XmlElement* element, bool presetOnly)
{
    if (element == nullptr)
        return;

    for (int i = 0; i < 4; ++i)
        sequencers[(size_t) i]->saveToXml (element->createNewChildElement ("Sequencer" + juce::String (i)));

    element->setAttribute ("allMode", allMode.load() ? 1 : 0);
    element->setAttribute ("midiInMode", midiManager.midiKeyboardMode.load() ? 1 : 0);
    element->setAttribute ("selectedRiff", (int) selectedRiff.load());

    if (presetOnly)
        return;

    element->setAttribute ("editor-width", editorWidth.load());
    element->setAttribute ("editor-height", editorHeight.load());
    element->setAttribute ("lock-mode", (int) lockMode.load());
    element->setAttribute ("loaded-preset", getLoadedPreset());
    midiManager.saveToXml (element->createNewChildElement ("Midi"));
}

void Manager::loadStateFromXml (juce::XmlElement* element, bool presetOnly)
{
    if (element == nullptr)
        return;

    // The riffs are read first and then stored in one hold of the callback lock, so no block
    // plays half a load; their notifications go out after.
    auto* legacy = Xml::findChild (*element, "Sequencer");
    std::array<std::optional<LoadedRiff>, 4> loaded;

    if (legacy != nullptr)
    {
        loaded[0] = RiffElement::read (*legacy);
    }
    else
    {
        for (size_t i = 0; i < 4; ++i)
            if (auto* riff = Xml::findChild (*element, "Sequencer" + juce::String ((int) i)))
                loaded[i] = RiffElement::read (*riff);
    }

    std::array<PendingPosts, 4> posts;

    {
        const juce::ScopedLock sl (processor.getCallbackLock());

        for (size_t i = 0; i < 4; ++i)
        {
            if (loaded[i])
            {
                sequencers[i]->storeLoaded (*loaded[i], posts[i]);
            }
            else if (legacy != nullptr)
            {
                // A one-riff state leaves the other riffs empty.
                const juce::ScopedLock rl (sequencers[i]->getLock());
                sequencers[i]->storeErase (posts[i]);
            }
        }
    }

    posts[0].send();

    if (legacy != nullptr)
        setSelectedRiff (0);

    for (size_t i = 1; i < 4; ++i)
        posts[i].send();

    // Values outside their ranges are ignored: the selection stays as it was.
    const int selection = element->getIntAttribute ("selectedRiff", 0);
    if (selection >= 0 && selection <= 3)
        setSelectedRiff ((u8) selection);

    setAllMode (element->getBoolAttribute ("allMode", false));
    midiManager.setMidiKeyboardMode (element->getBoolAttribute ("midiInMode", false));

    if (presetOnly)
        return;

    undoManager.clear();

    if (auto* midi = Xml::findChild (*element, "Midi"))
        midiManager.loadFromXml (midi);

    setEditorSize (element->getIntAttribute ("editor-width", defaultEditorWidth),
                   element->getIntAttribute ("editor-height", defaultEditorHeight));

    const int mode = element->getIntAttribute ("lock-mode", 0);
    if (mode >= 0 && mode <= 2)
        setLockMode ((LockMode) mode);

    {
        const juce::ScopedLock sl (presets->lock);
        // Kept as the preset's name was when the presets were read.
        setLoadedPreset (Xml::readName (element->getStringAttribute ("loaded-preset")));
        checkLoadedPreset();
    }

    postLoadedPreset();
}

void Manager::checkLoadedPreset()
{
    // While the presets file is read the name is kept as it came; the end of the read checks it.
    if (! presets->isLoaded())
    {
        loadedFastPreset = -1;
        return;
    }

    const auto name = getLoadedPreset();

    if (name.isNotEmpty() && presets->findPreset (name) != nullptr)
    {
        loadedFastPreset = presets->slotOf (name);
        return;
    }

    setLoadedPreset ({});
    loadedFastPreset = -1;
}

//==============================================================================
bool Manager::savePresetsToStorage()
{
    return presets->write();
}

void Manager::savePreset (juce::String name)
{
    {
        // A name the library has stays: one read from a file may be longer than a new one can be.
        const juce::ScopedLock sl (presets->lock);

        if (presets->indexOfPreset (name) < 0)
            name = Xml::fittedName (name);
    }

    savePresetAs (name, { PresetChange::Kind::save, name });
}

PresetsDocument::Element Manager::presetOfState (const juce::String& name)
{
    // Made afresh: the store keeps an older preset's tag and other attributes when it replaces one.
    auto preset = std::make_shared<juce::XmlElement> ("Preset");
    preset->setAttribute ("name", name);
    saveStateToXml (preset.get(), true);
    return preset;
}

void Manager::savePresetAs (const juce::String& name, const PresetChange& change)
{
    auto preset = presetOfState (name);

    {
        const juce::ScopedLock sl (presets->lock);
        presets->apply (PresetStore::Operation::save (name, std::move (preset)), this, change);
        setLoadedPreset (name);
        loadedFastPreset = presets->slotOf (name);
    }

    postLoadedPreset();
}

void Manager::presetsRead (const std::vector<PresetStore::Rename>& renamed)
{
    // Posted before the news of the read, so the loaded preset has its new name when it is checked.
    if (! renamed.empty())
    {
        postTo ([this, renamed] (Delivery&) {
            const juce::ScopedLock sl (presets->lock);
            const auto name = getLoadedPreset();

            for (auto r = renamed.rbegin(); r != renamed.rend(); ++r)
            {
                if (r->first == name)
                {
                    setLoadedPreset (r->second);
                    break;
                }
            }
        });
    }

    notify (presetsLoadedNote);
}

void Manager::changesStored (const std::vector<PresetChange>& changes, bool written)
{
    for (auto& change : changes)
        post ([change, written] (Listener& l) { l.presetChangeStored (change, written); });
}

void Manager::loadPreset (juce::String name)
{
    if (name.isEmpty())
        return;

    std::unique_ptr<juce::XmlElement> preset;

    {
        const juce::ScopedLock sl (presets->lock);

        if (auto* e = presets->findPreset (name))
            preset = std::make_unique<juce::XmlElement> (*e);
    }

    if (preset == nullptr)
        return;

    loadStateFromXml (preset.get(), true);

    {
        const juce::ScopedLock sl (presets->lock);
        setLoadedPreset (name);
        loadedFastPreset = presets->slotOf (name);
    }

    postLoadedPreset();
}

void Manager::requestFastPresetLoad (int slot)
{
    if (slot < 0 || slot >= PresetStore::numFastPresets)
        return;

    // The latest request wins, however many come before the message thread gets to them.
    requestedFastPreset = slot;
    notify (fastPresetRequestNote);
}

void Manager::deliver (int id, Delivery& d)
{
    switch ((Notification) id)
    {
        case selectedRiffNote:
        {
            const auto riff = d.read ([this] { return selectedRiff.load(); });
            d.call ([riff] (Listener& l) { l.selectedRiffChanged (riff); });
            break;
        }

        case allModeNote:
        {
            const auto on = d.read ([this] { return allMode.load(); });
            d.call ([on] (Listener& l) { l.allModeChanged (on); });
            break;
        }

        case lockModeNote:
        {
            const auto mode = d.read ([this] { return lockMode.load(); });
            d.call ([mode] (Listener& l) { l.lockModeChanged (mode); });
            break;
        }

        case fastPresetRequestNote:
        {
            // Asked for before the presets file was read: the end of the read asks again.
            if (! presets->isLoaded())
                break;

            const int slot = requestedFastPreset.exchange (-1);

            if (slot < 0)
                break;

            juce::String name;

            {
                const juce::ScopedLock sl (presets->lock);
                name = presets->fastPresetNames[slot];
            }

            loadPreset (name);
            break;
        }

        case transportNote:
            d.call ([] (Listener& l) { l.transportChanged(); });
            break;

        case presetsLoadedNote:
        {
            {
                const juce::ScopedLock sl (presets->lock);
                checkLoadedPreset();
            }

            postLoadedPreset();
            d.call ([] (Listener& l) { l.presetsLoaded(); });

            if (d.isOpen())
                deliver (fastPresetRequestNote, d);

            break;
        }
    }
}

void Manager::removePreset (juce::String name)
{
    const juce::ScopedLock sl (presets->lock);

    if (getLoadedPreset() == name)
    {
        setLoadedPreset ({});
        postRead ([this] { return getLoadedPreset(); }, [] (Listener& l, const juce::String& n) { l.loadedPresetChanged (n); });
    }

    const int slot = presets->slotOf (name);

    if (slot >= 0)
    {
        post ([] (Listener& l) { l.assignedFastPresetChanged (-1, -1); });

        if (loadedFastPreset.load() == slot)
        {
            loadedFastPreset = -1;
            postRead ([this] { return loadedFastPreset.load(); }, [] (Listener& l, int s) { l.loadedFastPresetChanged (s); });
        }
    }

    // Also when no preset has the name: the file is written all the same.
    presets->apply (PresetStore::Operation::remove (name), this, { PresetChange::Kind::remove, name });
}

void Manager::setAssignedFastPresetForPreset (int presetIndex, int slot)
{
    setAssignedFastPresetForPreset (getPresetName (presetIndex), slot);
}

void Manager::setAssignedFastPresetForPreset (const juce::String& name, int slot)
{
    if (slot >= PresetStore::numFastPresets)
        return;

    slot = juce::jmax (-1, slot);
    const juce::ScopedLock sl (presets->lock);
    const int presetIndex = presets->indexOfPreset (name);

    // A preset without a name cannot be told apart from a free slot.
    if (presetIndex < 0 || name.isEmpty())
        return;

    const int old = presets->slotOf (name);

    if (old == slot)
        return;

    const auto postLoadedSlot = [this] {
        postRead ([this] { return loadedFastPreset.load(); }, [] (Listener& l, int s) { l.loadedFastPresetChanged (s); });
    };

    if (slot >= 0 && presets->fastPresetNames[slot].isNotEmpty())
    {
        const int other = presets->indexOfPreset (presets->fastPresetNames[slot]);

        if (other >= 0)
            post ([other] (Listener& l) { l.assignedFastPresetChanged (other, -1); });

        if (loadedFastPreset.load() == slot)
        {
            loadedFastPreset = -1;
            postLoadedSlot();
        }
    }

    if (old >= 0 && loadedFastPreset.load() == old)
    {
        loadedFastPreset = slot;
        postLoadedSlot();
    }

    if (slot >= 0 && name == getLoadedPreset())
    {
        loadedFastPreset = slot;
        postLoadedSlot();
    }

    presets->apply (PresetStore::Operation::assign (name, slot), this, { PresetChange::Kind::slot, name, slot });
    post ([presetIndex, slot] (Listener& l) { l.assignedFastPresetChanged (presetIndex, slot); });
}

juce::String Manager::getPresetName (int index) const
{
    const juce::ScopedLock sl (presets->lock);
    return presets->getPresetName (index);
}

int Manager::getNumPresets() const
{
    const juce::ScopedLock sl (presets->lock);
    return presets->getNumPresets();
}

void Manager::saveFastPreset (u8 slot)
{
    if (slot >= PresetStore::numFastPresets)
        return;

    const juce::ScopedLock sl (presets->lock);
    auto name = presets->fastPresetNames[slot];

    if (name.isNotEmpty())
    {
        savePresetAs (name, { PresetChange::Kind::fastOverwrite, name, (int) slot });
        return;
    }

    // The document's first free name; the store's thread takes the file's, and the slot only
    // while it is free there.
    const juce::String first ("Preset 1");
    name = presets->document.freeName (first);
    presets->apply (PresetStore::Operation::addToSlot (first, presetOfState (name), (int) slot), this,
                    { PresetChange::Kind::fastSave, name, (int) slot });
    setLoadedPreset (name);
    loadedFastPreset = presets->slotOf (name);
    postLoadedPreset();

    const int position = presets->indexOfPreset (name);
    post ([position, slot] (Listener& l) { l.assignedFastPresetChanged (position, slot); });
}

juce::StringArray Manager::addPresets (std::vector<std::unique_ptr<juce::XmlElement>> added)
{
    juce::StringArray names;
    const juce::ScopedLock sl (presets->lock);

    for (size_t i = 0; i < added.size(); ++i)
    {
        const auto name = presets->document.freeName (Xml::fittedName (added[i]->getStringAttribute ("name")));
        added[i]->setAttribute ("name", name);
        names.add (name);

        // Told as one change, with the last.
        const bool last = i + 1 == added.size();
        presets->apply (PresetStore::Operation::add (name, std::move (added[i])), this,
                        last ? PresetChange { PresetChange::Kind::import, names.joinIntoString ("\", \"") } : PresetChange {});
    }

    return names;
}

//==============================================================================
bool Manager::saveUserScalesToStorage()
{
    return scales.write();
}

bool Manager::checkScalesFile()
{
    return scales.refresh();
}

bool Manager::saveUserScale (juce::String name)
{
    if (name.isEmpty())
        return true;

    name = Xml::fittedName (name);

    Riff* riff = nullptr;
    u16 classes = 1; // class 0 (the key) is always in

    {
        // The riff selected now, and its sounding classes in its range, copied in one hold.
        const juce::ScopedLock sl (processor.getCallbackLock());
        riff = &selected();

        const juce::ScopedLock rl (riff->getLock());
        const int key = riff->getScale().getKey();
        const auto range = riff->getRange();

        for (int i = range.start; i <= range.end; ++i)
            if (const auto& step = riff->getStep (i); step.isPlayingNote())
                classes |= (u16) (1u << (((step.pitch - key) % 12 + 12) % 12));
    }

    std::set<u8> notes;

    for (u8 c = 0; c < 12; ++c)
        if (((classes >> c) & 1) != 0)
            notes.insert (c);

    // The scale list has its own lock, and the riffs' scales are atomic: nothing here makes the
    // audio thread wait, the file write least of all.
    const auto [id, written] = scales.add (name, notes);

    if (id == 0)
        return false;

    riff->getScale().setType (id);
    post ([] (Listener& l) { l.userScalesUpdated(); });
    return written;
}

void Manager::userScalesRenumbered (const UserScales::Renumbering& renumbering)
{
    // The riffs move with their scales, and the history too: an undo brings back the scale a
    // riff played, not what took its old id.
    undoManager.renumberScales (renumbering);
    post ([] (Listener& l) { l.userScalesUpdated(); });
}

bool Manager::removeUserScale (u16 id)
{
    const bool written = scales.remove (id);

    // The fall-back to "Chromatic" is stored in one hold, so a controller changing a scale meanwhile
    // is not overwritten; the notifications go out after.
    PendingPosts posts;

    {
        const juce::ScopedLock sl (processor.getCallbackLock());

        for (auto& riff : sequencers)
        {
            auto& scale = riff->getScale();
            const auto type = scale.getTypeId();
            scale.storeType (type == id ? (u16) 1 : type, posts);
        }
    }

    posts.send();

    post ([] (Listener& l) { l.userScalesUpdated(); });
    return written;
}

//==============================================================================
bool Manager::exportToMidiFile (const juce::File& file)
{
    constexpr int ticksPerQuarter = 960;
    bool allRiffs = false;

    // The riffs are copied in one hold of the callback lock, so the file shows one moment of
    // playback; the sequence is built, and the file written, after.
    std::array<std::optional<RiffSettings>, 4> copies;
    double bpm = 120.0;

    {
        const juce::ScopedLock sl (processor.getCallbackLock());
        allRiffs = allMode.load();

        if (allRiffs)
        {
            for (size_t i = 0; i < sequencers.size(); ++i)
                copies[i] = sequencers[i]->getSettings();
        }
        else
        {
            copies[0] = selected().getSettings();
            bpm = playhead.bpm.load();
        }
    }

    juce::MidiMessageSequence sequence;

    if (! allRiffs)
    {
        if (! (std::isfinite (bpm) && bpm > 0.0))
            bpm = 120.0;

        // The event holds three bytes: a very slow or very fast tempo is kept inside them.
        const auto microseconds = juce::jlimit (1.0, (double) 0xffffff, std::round (6.0e7 / bpm));
        sequence.addEvent (juce::MidiMessage::tempoMetaEvent ((int) microseconds), 0.0);
    }

    for (auto& copy : copies)
        if (copy && copy->active)
            RiffMidiExport::addPass (*copy, sequence);

    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote (ticksPerQuarter);
    midiFile.addTrack (sequence);

    juce::MemoryOutputStream bytes;

    if (! midiFile.writeTo (bytes, allRiffs ? 1 : 0))
        return false;

    return Storage::replaceWhole (file, bytes.getData(), bytes.getDataSize());
}
} // namespace zarvel
