/*
 * Tests the plugin's preset library end to end through a plugin fixture. The covered behaviour is
 * saving, loading, removing and sorting presets, the sixteen fast-preset slots kept as f-0 to f-15
 * attributes on the root element, and how the presets file is written, read, set aside or kept
 * when a write fails. Each test builds a processor over presets.xml in the fixture's user folder
 * and drives the manager's preset calls. It then compares three views: the manager's list, the
 * store's slot names, and the file reparsed with JUCE, along with the event strings drained by
 * rec->take(). Tests that install PresetStore hooks reset them to {} before they end, so later
 * processors run without them.
 */
#include "FileWriteFaults.h"
#include "PluginFixture.h"
#include "Storage.h"
#include "RiffSupport.h"
#include "Watchdog.h"
#include <gtest/gtest.h>

using namespace zarvel;

namespace
{
using zt::note;
using zt::riffXml;

using E = std::vector<std::string>;
using Names = std::vector<juce::String>;

// Fixture naming the presets file "presets.xml"; its helpers read the presets back from each place
// a test compares.
struct Presets : zt::PluginFixture
{
    Presets()
        : PluginFixture ("presets.xml")
    {}

    Names names()
    {
        // Collected by index in the manager's own order, which SortedByNameCodePointByCodePoint
        // shows to be code-point order once a save has happened.
        Names result;
        for (int i = 0; i < manager().getNumPresets(); ++i)
            result.push_back (manager().getPresetName (i));
        return result;
    }

    /** The names of the presets in the file on disk, in file order. */
    Names namesOnDisk() const
    {
        // Stays empty when the file is missing or fails to parse, so such a file compares as no
        // presets. Every child is read whatever its tag, and one without a name attribute gives
        // "".
        Names result;
        if (auto xml = juce::parseXML (file()))
            for (auto* e : xml->getChildIterator())
                result.push_back (e->getStringAttribute ("name"));
        return result;
    }

    /** The name in a fast-preset slot, as the fast-preset bar reads it. */
    juce::String slot (int index)
    {
        // The slot name is read while holding the shared store's lock, as the fast-preset bar
        // reads it.
        const juce::ScopedLock sl (manager().presets->lock);
        return manager().presets->fastPresetNames[index];
    }

    juce::String allSlots()
    {
        const juce::ScopedLock sl (manager().presets->lock);
        // Sixteen slots joined by commas always give fifteen commas; for example, only slot 3
        // holding "P" gives ",,,P,,,,,,,,,,,,".
        return manager().presets->fastPresetNames.joinIntoString (",");
    }

    juce::String slotOnDisk (int slot) const
    {
        auto xml = juce::parseXML (file());
        // "<unreadable>" and "<missing>" let a test tell an unparseable file, or an absent f-N
        // attribute, apart from a slot that is present but empty.
        return xml == nullptr ? "<unreadable>" : xml->getStringAttribute ("f-" + juce::String (slot), "<missing>");
    }
};
}

TEST_F (Presets, UserFolderFollowsXdgConfigHome)
{
    // The fixture points XDG_CONFIG_HOME at user.root, so the storage folder is the scoped one.
    EXPECT_EQ (Storage::storage(), user.folder());
    // Only asking for the folder must not create it; build() below is what first writes the file.
    EXPECT_FALSE (user.folder().exists()) << "asking for the folder creates nothing";

    build();
    EXPECT_TRUE (file().existsAsFile()) << "a new presets document is written at once";

    // A relative value is not a valid XDG folder.
    setenv ("XDG_CONFIG_HOME", "relative/config", 1);
    // A relative XDG_CONFIG_HOME is ignored, and the folder falls back to Kestrava/Zarvel under
    // the user application-data directory.
    EXPECT_EQ (Storage::storage(), juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Kestrava").getChildFile ("Zarvel"));
    // The fixture's value is put back so that the rest of the run resolves to the scoped folder
    // again.
    setenv ("XDG_CONFIG_HOME", user.root.getFullPathName().toRawUTF8(), 1);
}

TEST_F (Presets, FileFormat)
{
    build();
    const auto text = file().loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;

    auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "KestravaZarvel_Presets");
    // A new document holds exactly sixteen attributes, f-0 to f-15, one per fast slot, in that
    // order and all empty.
    ASSERT_EQ (xml->getNumAttributes(), 16);

    for (int s = 0; s < 16; ++s)
    {
        EXPECT_EQ (xml->getAttributeName (s), "f-" + juce::String (s));
        EXPECT_EQ (xml->getAttributeValue (s), "");
    }

    manager().savePreset ("Bass");
    const auto saved = file().loadFileAsString();
    // Once every CR LF pair is removed, no lone CR or LF may remain, so every line break in the
    // file is CR LF.
    EXPECT_FALSE (saved.replace ("\r\n", "").containsAnyOf ("\r\n")) << "every line ends with CR LF";

    const auto document = juce::parseXML (saved);
    ASSERT_NE (document, nullptr);
    auto* preset = document->getChildByAttribute ("name", "Bass");
    ASSERT_NE (preset, nullptr);
    EXPECT_EQ (preset->getTagName(), "Preset");
    Names attributes, children;
    for (int i = 0; i < preset->getNumAttributes(); ++i)
        attributes.push_back (preset->getAttributeName (i));
    for (auto* c : preset->getChildIterator())
        children.push_back (c->getTagName());
    // The order of attributes and children is checked too, not just their presence.
    EXPECT_EQ (attributes, (Names { "name", "allMode", "midiInMode", "selectedRiff" }));
    EXPECT_EQ (children, (Names { "Sequencer0", "Sequencer1", "Sequencer2", "Sequencer3" }));
}

TEST_F (Presets, SortedByNameCodePointByCodePoint)
{
    build();

    // U+00C4 sorts after every ASCII letter, both upper and lower case.
    const auto umlaut = juce::CharPointer_UTF8 ("\xc3\x84rger"); // U+00C4 comes after every ASCII letter

    for (auto name : { juce::String ("a"), juce::String ("B"), juce::String (umlaut), juce::String ("Zeta"),
                       juce::String ("alpha"), juce::String ("bass"), juce::String ("Bass") })
        manager().savePreset (name);

    // The comparison is by code point, not case-insensitive: all upper-case names come first, so
    // "Zeta" precedes "a", and "Bass" precedes "bass".
    const Names expected { "B", "Bass", "Zeta", "a", "alpha", "bass", juce::String (umlaut) };
    EXPECT_EQ (names(), expected);
    EXPECT_EQ (namesOnDisk(), expected);
}

TEST_F (Presets, SavingAnExistingNameReplacesItsContent)
{
    build();
    riff (0).setStep (0, note (50));
    manager().savePreset ("Bass");
    manager().savePreset ("Lead");
    // Index 0 is "Bass", since the list is sorted.
    manager().setAssignedFastPresetForPreset (0, 3);
    // This clears the recorded events so that only those from the second save are checked below.
    rec->take();

    riff (0).setStep (0, note (52));
    manager().setSelectedRiff (2);
    rec->take();
    // Saving an existing name replaces that preset in place: the count stays at two, it becomes
    // the loaded preset, and its slot 3 is reported as loaded.
    manager().savePreset ("Bass");

    EXPECT_EQ (names(), (Names { "Bass", "Lead" }));
    const auto document = juce::parseXML (file());
    ASSERT_NE (document, nullptr);
    auto* stored = document->getChildByAttribute ("name", "Bass");
    ASSERT_NE (stored, nullptr);
    // The stored Sequencer0 must match the riff as it is now, with step 0 set to note 52, not the
    // earlier note 50.
    EXPECT_EQ (stored->getChildByName ("Sequencer0")->toString(), [this] {
        juce::XmlElement e ("Sequencer0");
        riff (0).saveToXml (&e);
        return e.toString();
    }());
    EXPECT_EQ (stored->getIntAttribute ("selectedRiff"), 2);
    EXPECT_EQ (manager().loadedPreset, "Bass");
    EXPECT_EQ (rec->take(), (E { "loadedPreset:Bass", "loadedFast:3" }));
}

TEST_F (Presets, LoadingAppliesThePresetPartOnly)
{
    build();
    riff (1).setStep (4, note (64));
    manager().setSelectedRiff (1);
    manager().setAllMode (true);
    manager().midiManager.setMidiKeyboardMode (true);
    manager().savePreset ("Lead");
    const auto stored = riffXml (riff (1));

    riff (1).erase();
    manager().setSelectedRiff (3);
    manager().setAllMode (false);
    manager().midiManager.setMidiKeyboardMode (false);
    manager().setLockMode (LockMode::lockNotes);
    manager().setEditorSize (900, 700);
    manager().midiManager.setPluginMidiOutputRiff (2);
    // An undoable change made before the load, used below to show that loading a preset does not
    // clear the undo history.
    manager().undoManager.startUndoableAction();
    riff (0).setStep (0, note (61));
    manager().undoManager.endUndoableAction();
    rec->take();

    manager().loadPreset ("Lead");
    // A load applies what was saved: the riff, the selected riff, all mode and the MIDI keyboard
    // mode. Lock mode, editor size and the plugin MIDI output riff are not part of a preset and
    // keep their current values.
    EXPECT_EQ (riffXml (riff (1)), stored);
    EXPECT_EQ (manager().selectedRiff.load(), 1);
    EXPECT_TRUE (manager().allMode.load());
    EXPECT_TRUE (manager().midiManager.midiKeyboardMode.load());
    EXPECT_EQ (manager().lockMode.load(), LockMode::lockNotes);
    EXPECT_EQ (manager().editorWidth.load(), 900);
    EXPECT_EQ (manager().midiManager.pluginMidiOutputRiff.load(), 2);

    auto events = rec->take();
    // Only the last two events are checked; "loadedFast:-1" means Lead holds no slot.
    EXPECT_EQ (E (events.end() - 2, events.end()), (E { "loadedPreset:Lead", "loadedFast:-1" }));

    manager().undoManager.undo();
    EXPECT_EQ (riff (0).getStep (0), Step()) << "the history survives a preset load";

    // An empty or unknown name does nothing at all.
    riff (1).erase();
    const auto before = riffXml (riff (1));
    rec->take();

    // Names must match exactly: a case change or a trailing space counts as unknown, and then no
    // riff change, no event and no change to loadedPreset occur.
    for (auto* name : { "", "lead", "Lead " })
    {
        manager().loadPreset (name);
        EXPECT_EQ (riffXml (riff (1)), before) << name;
        EXPECT_EQ (manager().loadedPreset, "Lead") << name;
        EXPECT_TRUE (rec->take().empty()) << name;
    }
}

TEST_F (Presets, RemovingTheLoadedPresetThatHoldsTheLoadedSlot)
{
    build();
    manager().savePreset ("Bass");
    manager().savePreset ("Lead");
    // Index 1 is "Lead".
    manager().setAssignedFastPresetForPreset (1, 6);
    manager().loadPreset ("Lead");
    ASSERT_EQ (manager().loadedFastPreset.load(), 6);
    rec->take();

    manager().removePreset ("Lead");
    // Removing the loaded preset clears loadedPreset, frees its slot, reported as -1,-1, and
    // clears the loaded slot, in that order.
    EXPECT_EQ (rec->take(), (E { "loadedPreset:", "assigned:-1,-1", "loadedFast:-1" }));
    EXPECT_EQ (manager().loadedPreset, "");
    EXPECT_EQ (slot (6), "");
    EXPECT_EQ (namesOnDisk(), (Names { "Bass" }));
    EXPECT_EQ (slotOnDisk (6), "");

    // A name no preset has changes nothing but still writes the file.
    ASSERT_TRUE (file().deleteFile());
    manager().removePreset ("Lead");
    EXPECT_TRUE (rec->take().empty());
    EXPECT_EQ (namesOnDisk(), (Names { "Bass" }));

    // The name is read when the notification arrives: a load before that is what listeners see.
    manager().loadPreset ("Bass");
    manager().removePreset ("Bass");
    manager().savePreset ("Bass");
    manager().loadPreset ("Bass");
    const auto events = rec->take();
    ASSERT_FALSE (events.empty());
    // Every loadedPreset event in this burst reads "Bass", including the one queued by the remove,
    // because the name is read when the notification is delivered.
    for (const auto& e : zt::only (events, "loadedPreset:"))
        EXPECT_EQ (e, "loadedPreset:Bass");

    // Outside 0 .. count - 1 there is no name.
    EXPECT_EQ (manager().getPresetName (-1), "");
    EXPECT_EQ (manager().getPresetName (manager().getNumPresets()), "");
}

TEST_F (Presets, FastSlotAssignment)
{
    build();
    for (auto* name : { "P", "Q", "R" })
        manager().savePreset (name);

    manager().setAssignedFastPresetForPreset (0, 7);
    manager().setAssignedFastPresetForPreset (1, 3);
    manager().loadPreset ("P");
    ASSERT_EQ (manager().loadedFastPreset.load(), 7);
    rec->take();

    // P takes Q's slot: Q loses it, P's old slot frees, the loaded slot follows P.
    manager().setAssignedFastPresetForPreset (0, 3);
    // Q leaves slot 3 first; then the loaded slot is reported twice as P moves; then P's new
    // assignment is reported.
    EXPECT_EQ (rec->take(), (E { "assigned:1,-1", "loadedFast:3", "loadedFast:3", "assigned:0,3" }));
    EXPECT_EQ (slot (3), "P");
    EXPECT_EQ (slot (7), "");
    EXPECT_EQ (allSlots(), ",,,P,,,,,,,,,,,,");
    EXPECT_EQ (slotOnDisk (3), "P");
    EXPECT_EQ (slotOnDisk (7), "");

    // The slot it already holds, positions out of range and slots above 15: nothing, not even a write.
    ASSERT_TRUE (file().deleteFile());
    // The cases are: P already in slot 3, index 3 past the three presets, index -1, and slot 16
    // above the last slot, 15.
    for (auto [index, slot] : { std::pair { 0, 3 }, { 3, 2 }, { -1, 2 }, { 1, 16 } })
        manager().setAssignedFastPresetForPreset (index, slot);
    EXPECT_TRUE (rec->take().empty());
    EXPECT_FALSE (file().exists());

    // Taking the loaded preset out of its slot.
    manager().setAssignedFastPresetForPreset (0, -1);
    // Slot -1 takes the loaded preset out of its slot, so the loaded slot is cleared before the
    // assignment event.
    EXPECT_EQ (rec->take(), (E { "loadedFast:-1", "assigned:0,-1" }));
    EXPECT_EQ (manager().loadedFastPreset.load(), -1);
    EXPECT_EQ (slotOnDisk (3), "");

    // A preset that is not loaded into the last slot.
    manager().setAssignedFastPresetForPreset (2, 15);
    EXPECT_EQ (rec->take(), (E { "assigned:2,15" }));
    EXPECT_EQ (slotOnDisk (15), "R");
}

TEST_F (Presets, SaveFastPresetTakesTheFirstFreeNumber)
{
    build();
    manager().savePreset ("Preset 1");
    manager().savePreset ("Preset 3");
    manager().savePreset ("Bass");
    // Index 0 is "Bass", sorted ahead of the "Preset" names.
    manager().setAssignedFastPresetForPreset (0, 9); // Bass
    rec->take();

    // Slot 4 is free, so a new preset is made under the lowest "Preset N" not yet taken. Here 1
    // and 3 exist, so the name is "Preset 2", which then sorts to index 2, as "assigned:2,4"
    // shows.
    manager().saveFastPreset (4);
    EXPECT_EQ (names(), (Names { "Bass", "Preset 1", "Preset 2", "Preset 3" }));
    EXPECT_EQ (slotOnDisk (4), "Preset 2");
    EXPECT_EQ (manager().loadedPreset, "Preset 2");
    EXPECT_EQ (manager().loadedFastPreset.load(), 4);
    EXPECT_EQ (rec->take(), (E { "loadedPreset:Preset 2", "loadedFast:4", "assigned:2,4" }));

    // An assigned slot overwrites its preset.
    riff (0).setStep (0, note (48));
    // Slot 9 already holds Bass, so Bass is overwritten with the current riffs instead of a new
    // preset being made.
    manager().saveFastPreset (9);
    EXPECT_EQ (rec->take(), (E { "loadedPreset:Bass", "loadedFast:9" }));
    EXPECT_EQ (names().size(), 4u);
    manager().loadPreset ("Preset 2");
    EXPECT_EQ (riff (0).getStep (0), Step());
    manager().loadPreset ("Bass");
    EXPECT_EQ (riff (0).getStep (0), note (48));

    // The next free slot takes the next gap: 4 is gone now.
    manager().saveFastPreset (5);
    // "Preset 1" to "Preset 3" exist now, so the lowest free number is 4.
    EXPECT_EQ (slot (5), "Preset 4");
}

TEST_F (Presets, ChildrenOfAnyTagAndMissingSlotAttributes)
{
    // Child tags are "preset" and "Thing", not "Preset", and f-8 to f-15 are absent.
    writeFile (R"(<?xml version="1.0" encoding="UTF-8"?>
<KestravaZarvel_Presets f-0="A" f-1="" f-2="Ghost" f-3="" f-4="" f-5="" f-6="" f-7="">
  <preset name="A"/>
  <Thing/>
</KestravaZarvel_Presets>)");
    build();

    EXPECT_EQ (slot (0), "A");
    // Slots are read as written, even when the name matches no preset.
    EXPECT_EQ (slot (2), "Ghost") << "a slot naming no preset stays assigned";
    for (int s = 8; s < 16; ++s)
        EXPECT_EQ (slot (s), "") << s;

    // As read, the presets keep file order, so the unnamed Thing comes after A. The next save
    // sorts the list, and then "" comes first.
    EXPECT_EQ (names(), (Names { "A", "" }));
    manager().loadPreset ("Ghost");
    // Loading the ghost's name finds no preset, so loadedPreset stays empty.
    EXPECT_EQ (manager().loadedPreset, "");

    // Saving the ghost's slot makes a preset of that name; assigning slot 9 adds its attribute.
    manager().saveFastPreset (2);
    ASSERT_EQ (names(), (Names { "", "A", "Ghost" })) << "an element without a name sorts as the empty name";
    manager().setAssignedFastPresetForPreset (1, 9);
    auto xml = juce::parseXML (file());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (slotOnDisk (9), "A");
    EXPECT_EQ (slotOnDisk (0), "");
    // Only slots that are assigned gain an attribute: slot 9 is now written, A's old slot 0 is
    // empty, and slot 10 is still absent.
    EXPECT_EQ (slotOnDisk (10), "<missing>");
    EXPECT_EQ (namesOnDisk(), (Names { "", "A", "Ghost" }));
}

// A project restored, or a fast preset asked for by a controller, while the presets file is still
// being read (the loader held after parsing): neither waits for the file; the loaded preset's name
// is kept and checked, and the request carried out, once the file is in.
TEST_F (Presets, AStateOrAControllerDuringTheLoadIsResolvedAfterIt)
{
    // stateName goes into the restored state, and request is a fast slot to ask for, or -1 for
    // none. name and slot are the loaded preset and loaded slot expected once the file is read.
    struct Case
    {
        const char* stateName;
        int request;
        const char* name;
        int slot;
    };

    for (const auto& c : { Case { "Lead", -1, "Lead", 4 }, Case { "Gone", -1, "", -1 }, Case { "", 4, "Lead", 4 } })
    {
        SCOPED_TRACE (juce::String (c.stateName) + " " + juce::String (c.request));
        writeFile (R"(<KestravaZarvel_Presets f-4="Lead"><Preset name="Lead" selectedRiff="2"/></KestravaZarvel_Presets>)");
        juce::WaitableEvent held (true);
        // The parsed hook blocks the loader thread after parsing until held is signalled, waiting
        // at most 20 seconds.
        zarvel::PresetStore::hooks.parsed = [&held] { held.wait (20000); };
        processor = std::make_unique<Processor>();

        juce::XmlElement state ("State");
        manager().saveStateToXml (&state, false);
        state.setAttribute ("loaded-preset", c.stateName);
        manager().loadStateFromXml (&state, false);

        if (c.request >= 0)
            manager().requestFastPresetLoad (c.request);

        zt::drainMessages();
        // The loader is still blocked, so neither the state restore nor the fast-preset request
        // waited for the file.
        ASSERT_FALSE (manager().presets->isLoaded()) << "waited for the load";
        EXPECT_EQ (manager().loadedPreset, c.stateName);
        // Before the file is in, the name from the state is kept as it is, and no preset has been
        // applied.
        EXPECT_EQ (manager().selectedRiff.load(), 0);

        held.signal();
        manager().presets->waitUntilLoaded();
        zt::drainMessages();
        EXPECT_EQ (manager().loadedPreset, c.name);
        EXPECT_EQ (manager().loadedFastPreset.load(), c.slot);
        // Only a fast request applies Lead's selectedRiff="2". A restored name is only checked
        // against the file: "Gone" becomes "", while "Lead" gains its slot 4.
        EXPECT_EQ (manager().selectedRiff.load(), c.request >= 0 ? 2 : 0);

        // Each case releases the processor and clears the hooks, so the next case starts from a
        // fresh processor with no hook.
        release();
        zarvel::PresetStore::hooks = {};
    }
}

// A host scans plug-ins by making and destroying instances: one destroyed while a large presets
// file is read stops reading at once (it read on to the end), and leaves the file as it was.
TEST_F (Presets, AnInstanceDestroyedWhileTheFileIsReadStopsReading)
{
    juce::MemoryOutputStream text;
    text << "<KestravaZarvel_Presets>";
    // 6000 presets, each with 60 steps, make a file large enough to be read in many pieces.
    for (int p = 0; p < 6000; ++p)
        text << "<Preset name=\"P" << p << "\">" << juce::String::repeatedString ("<Step pitch=\"60\" volume=\"80\"/>", 60) << "</Preset>";
    text << "</KestravaZarvel_Presets>";
    ASSERT_TRUE (file().getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (file().replaceWithData (text.getData(), text.getDataSize()));

    std::atomic<int> asked { 0 };
    // The first build reads the whole file, and this count of pieces is the baseline for a full
    // read.
    PresetStore::hooks.piece = [&asked] { ++asked; };
    build();
    const int whole = asked.exchange (0);
    ASSERT_EQ (manager().getNumPresets(), 6000);
    release();

    juce::WaitableEvent reading, destroying;
    // On the second piece, the reader reports that it is reading, then blocks until destruction
    // has begun, at most 10 seconds.
    PresetStore::hooks.piece = [&] {
        if (++asked == 2)
        {
            reading.signal();
            destroying.wait (10000);
        }
    };

    processor = std::make_unique<Processor>();
    ASSERT_TRUE (reading.wait (10000));
    destroying.signal();
    // The processor is destroyed while the reader is part-way through the file.
    processor.reset();
    PresetStore::hooks = {};

    // Fewer than half the pieces of a full read shows that reading stopped instead of running on
    // to the end.
    EXPECT_LT (asked.load(), whole / 2) << whole;
    EXPECT_EQ (zt::fileNamesIn (user.folder()), juce::StringArray ({ "presets.xml" }));
    // No other file is left, and the presets file keeps its exact original size.
    EXPECT_EQ (file().getSize(), (juce::int64) text.getDataSize());
}

TEST_F (Presets, UnparseableFileIsMovedAsideAndNeverOverwritten)
{
    // The file is cut off inside a tag, so it cannot be parsed.
    writeFile ("<KestravaZarvel_Presets><Preset name=\"Mine\"", "presets.xml");
    // A .bad file already exists, so the unparseable file must go to .bad2 and leave this one as
    // it is.
    writeFile ("an older unreadable copy", "presets.xml.bad");
    build();

    // Reading the presets waits for the loader thread, which moves the file aside.
    EXPECT_EQ (manager().getNumPresets(), 0);
    EXPECT_EQ (file ("presets.xml.bad").loadFileAsString(), "an older unreadable copy");
    EXPECT_EQ (file ("presets.xml.bad2").loadFileAsString(), "<KestravaZarvel_Presets><Preset name=\"Mine\"");

    manager().savePreset ("New");
    EXPECT_EQ (namesOnDisk(), (Names { "New" }));
    // The save writes a fresh presets.xml and does not touch the copy set aside.
    EXPECT_EQ (file ("presets.xml.bad2").loadFileAsString(), "<KestravaZarvel_Presets><Preset name=\"Mine\"");

    // A folder in the file's place: the presets live in memory and nothing breaks.
    rec.reset();
    processor.reset();
    ASSERT_TRUE (file().deleteFile());
    ASSERT_TRUE (file().createDirectory().wasOk());
    build();
    manager().savePreset ("Kept");
    EXPECT_EQ (names(), (Names { "Kept" }));
    EXPECT_TRUE (file().isDirectory());
}

TEST_F (Presets, FailedWriteKeepsThePreviousFile)
{
    build();
    manager().savePreset ("Bass");
    const auto before = file().loadFileAsString();
    const auto filesBefore = zt::fileNamesIn (user.folder());

    rec->take();
    rec->recordStores = true;

    {
        // The file size limit is set at 100 bytes, below the document's size, so every write in
        // this scope fails.
        zt::ScopedFileSizeLimit full (100);
        manager().savePreset ("Lead");
        // The first call on free slot 0 makes "Preset 1"; the second overwrites that same preset.
        manager().saveFastPreset (0); // a new preset in the slot
        manager().saveFastPreset (0); // over the slot's preset
        EXPECT_FALSE (manager().savePresetsToStorage());
    }

    EXPECT_EQ (file().loadFileAsString(), before);
    EXPECT_EQ (zt::fileNamesIn (user.folder()).joinIntoString (" "), filesBefore.joinIntoString (" ")) << "no temporary file is left behind";

    // Each change is told as lost once, though every write after it failed too.
    EXPECT_EQ (zt::only (rec->take(), "stored:"), (E { "stored:save Lead lost", "stored:fastSave Preset 1 lost", "stored:fastOverwrite Preset 1 lost" }));

    // The document kept the presets and the next write stores them.
    manager().savePreset ("Pad");
    // The presets are still in memory, so a write with room stored every change from the failed
    // block.
    EXPECT_TRUE (manager().savePresetsToStorage());
    EXPECT_EQ (namesOnDisk(), (Names { "Bass", "Lead", "Pad", "Preset 1" }));
}

// A change the file could not take, with no change after it: the instance's closing tries it once
// more (the disk has room again by then).
TEST_F (Presets, AFailedChangeIsTriedOnceMoreWhenTheInstanceCloses)
{
    build();
    manager().savePreset ("Bass");

    {
        zt::ScopedFileSizeLimit full (100);
        manager().savePreset ("Lead");
        // The flush is expected to fail while the limit holds.
        ASSERT_FALSE (manager().presets->flush());
    }

    // Release happens after the limit is lifted, and that closing write stores Lead.
    release();
    EXPECT_EQ (namesOnDisk(), (Names { "Bass", "Lead" }));
}

// A client may remove itself (and so be destroyed) from the store's call to it.
TEST_F (Presets, AClientMayRemoveItselfWhenTold)
{
    struct Leaving : PresetStore::Client
    {
        explicit Leaving (PresetStore& s)
            : store (s)
        {
            store.addClient (this);
        }

        void presetsRead (const std::vector<PresetStore::Rename>&) override {}
        // The client removes itself from inside the store's call to it.
        void changesStored (const std::vector<PresetChange>&, bool) override
        {
            ++told;
            store.removeClient (this);
        }

        PresetStore& store;
        int told = 0;
    };

    const zt::Watchdog watchdog (30.0, "a client that removes itself");
    PresetStore store (user.folder().getChildFile ("presets.xml"));
    Leaving first (store), second (store);

    // first applies twice, but it removed itself when first told.
    for (auto* client : { &first, &second, &first })
    {
        auto preset = std::make_shared<juce::XmlElement> ("Preset");
        preset->setAttribute ("name", "P");
        store.apply (PresetStore::Operation::save ("P", preset), client, { PresetChange::Kind::save, "P" });
    }

    EXPECT_TRUE (store.flush());
    // A total of two means each client was told once, and first was not told again after removing
    // itself.
    EXPECT_EQ (first.told + second.told, 2);
}

TEST_F (Presets, InstancesInOneProcessShareThePresets)
{
    build();
    auto second = std::make_unique<Processor>();
    auto& other = second->manager;

    manager().savePreset ("One");
    other.savePreset ("Two");
    manager().savePreset ("Three");
    // Index 0 is "One". The assignment, made through the second instance, shows up in the first
    // instance's slots.
    other.setAssignedFastPresetForPreset (0, 1); // One

    EXPECT_EQ (namesOnDisk(), (Names { "One", "Three", "Two" }));
    EXPECT_EQ (other.getNumPresets(), 3);
    EXPECT_EQ (slot (1), "One");

    // The first instance goes; the second keeps everything, and a new one reads it all.
    rec.reset();
    processor.reset();
    other.savePreset ("Four");
    ASSERT_TRUE (other.savePresetsToStorage());
    EXPECT_EQ (namesOnDisk(), (Names { "Four", "One", "Three", "Two" }));

    // A new instance reads all four presets from the file.
    build();
    EXPECT_EQ (names(), (Names { "Four", "One", "Three", "Two" }));
    second.reset();
    // Pending messages from the second instance are drained after it is destroyed, before the test
    // ends.
    zt::drainMessages();
}

TEST_F (Presets, EmptyNameNeverMatchesAFreeSlot)
{
    writeFile (R"(<KestravaZarvel_Presets><Preset name=""/><Preset/><Preset name="Bass"/></KestravaZarvel_Presets>)");
    build();
    // An empty name attribute and a missing one both read as "".
    ASSERT_EQ (names(), (Names { "", "", "Bass" }));

    // Indices 0 and 1 are the two empty-named presets; assigning either to slot 2 must do nothing,
    // because slot 2 being empty does not mean it holds "".
    for (int index : { 0, 1 })
        manager().setAssignedFastPresetForPreset (index, 2);

    EXPECT_TRUE (rec->take().empty());
    EXPECT_EQ (slot (2), "");

    // No free slot counts as holding an empty-named preset.
    manager().removePreset ("");
    const auto events = rec->take();
    EXPECT_EQ (std::count (events.begin(), events.end(), "assigned:-1,-1"), 0);
    EXPECT_EQ (allSlots(), ",,,,,,,,,,,,,,,");

    auto state = juce::parseXML (R"(<State loaded-preset=""/>)");
    // An empty loaded-preset in a restored state maps to no slot.
    manager().loadStateFromXml (state.get(), false);
    EXPECT_EQ (manager().loadedFastPreset.load(), -1);

    manager().savePreset ("");
    EXPECT_EQ (manager().loadedFastPreset.load(), -1);
}

TEST_F (Presets, MappedFastPresetCommandLoadsThePreset)
{
    build();
    processor->setRateAndBufferSizeDetails (48000.0, 512);
    processor->prepareToPlay (48000.0, 512);

    riff (0).setStep (2, note (66));
    manager().setSelectedRiff (1);
    manager().savePreset ("Lead");
    manager().setAssignedFastPresetForPreset (0, 2);
    const auto stored = riffXml (riff (0));

    riff (0).erase();
    manager().setSelectedRiff (0);
    // CC 20 is mapped to "Fast Preset 3", which is slot 2 and holds Lead. CC 21 is mapped to slot
    // 16's command, and no preset is assigned there.
    manager().midiManager.mapping.setCCForCommandId (102, 20); // "Fast Preset 3"
    manager().midiManager.mapping.setCCForCommandId (115, 21); // "Fast Preset 16", a free slot
    const auto erased = riffXml (riff (0));
    rec->take();

    const auto sendController = [this] (int cc, int value) {
        juce::AudioBuffer<float> audio (2, 512);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, cc, value), 0);
        processor->processBlock (audio, midi);
    };

    // Value 126 on the mapped CC, and 127 on the CC for a free slot, both leave the riff and the
    // events unchanged.
    for (auto [cc, value] : { std::pair { 20, 126 }, { 21, 127 } })
    {
        sendController (cc, value);
        zt::drainMessages();
        EXPECT_EQ (riffXml (riff (0)), erased) << cc << " " << value;
        EXPECT_TRUE (rec->take().empty()) << cc << " " << value;
    }

    sendController (20, 127);
    // Right after the block, nothing has changed; the load runs when the message thread drains its
    // messages.
    EXPECT_EQ (riffXml (riff (0)), erased) << "the audio thread leaves the presets to the message thread";

    zt::drainMessages();
    EXPECT_EQ (riffXml (riff (0)), stored);
    EXPECT_EQ (manager().selectedRiff.load(), 1);
    EXPECT_EQ (manager().loadedPreset, "Lead");
    EXPECT_EQ (manager().loadedFastPreset.load(), 2);
}

TEST (Storage, WriteXmlReplacesTheFileOnlyAfterAFullWrite)
{
    // The user folder is a scoped one, so the test writes only there and the file-name check below
    // sees only this test's files.
    const zt::ScopedUserFolder user;
    const auto target = user.folder().getChildFile ("doc.xml");

    juce::XmlElement small ("Doc");
    small.setAttribute ("text", juce::String::repeatedString ("x", 300));
    ASSERT_TRUE (Storage::writeXml (small, target));
    const auto before = target.loadFileAsString();

    // Both a document that fits the stream's buffer (one short write at the end) and a larger one.
    for (int length : { 600, 40000 })
    {
        juce::XmlElement bigger ("Doc");
        bigger.setAttribute ("text", juce::String::repeatedString ("y", length));

        {
            // The limit allows the old file's size plus 10 bytes, so neither the 600-byte nor the
            // 40000-byte document fits.
            zt::ScopedFileSizeLimit full ((rlim_t) before.length() + 10);
            EXPECT_FALSE (Storage::writeXml (bigger, target)) << length;
        }

        EXPECT_EQ (target.loadFileAsString(), before) << length;
        // After a failed write, the old file is byte for byte the same and no temporary file is
        // left.
        EXPECT_EQ (zt::fileNamesIn (user.folder()), juce::StringArray ("doc.xml")) << length;
    }

    // A folder in the file's place is refused; the file is written once more after it.
    EXPECT_FALSE (Storage::writeXml (small, user.folder()));
    EXPECT_TRUE (Storage::writeXml (small, target));
}
