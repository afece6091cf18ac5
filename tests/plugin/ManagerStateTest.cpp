/*
 * Tests how the Manager writes its state to XML and reads it back: the layout of full and
 * preset-only saves, a round trip through a second Processor, legacy single-riff states, missing
 * elements, defaults and out-of-range values, and which notifications each load posts. Every test
 * runs on a ManagerState fixture holding a user folder, a Processor, its manager and a recorder of
 * the manager's notifications. Tests call rec.take() before the step they check, so that only the
 * events of that step are compared. The fixture's destructor drains pending messages before its
 * members go.
 */
#include "ManagerRecorder.h"
#include "Processor.h"
#include "RiffSupport.h"
#include <gtest/gtest.h>

using namespace zarvel;

namespace
{
using zt::note;
using zt::riffXml;

using E = std::vector<std::string>;
using zt::only;

// Names come back in the element's own order, so the layout test checks the order as well as the
// set.
std::vector<juce::String> attributeNamesOf (const juce::XmlElement& e)
{
    std::vector<juce::String> names;

    for (int i = 0; i < e.getNumAttributes(); ++i)
        names.push_back (e.getAttributeName (i));

    return names;
}

// Tag names in document order, so "Midi" must come after the four sequencers.
std::vector<juce::String> childNames (const juce::XmlElement& e)
{
    std::vector<juce::String> names;

    for (auto* c : e.getChildIterator())
        names.push_back (c->getTagName());

    return names;
}

// Members are initialised in declaration order: manager binds to processor.manager and rec to
// manager, so both must stay below processor.
struct ManagerState : ::testing::Test
{
    // The destructor body runs before the members are destroyed, so anything still posted is
    // delivered while the manager and recorder exist.
    ~ManagerState() override { zt::drainMessages(); }

    Riff& riff (int i) { return *manager.sequencers[(size_t) i]; }

    // presetOnly selects the subset checked in SavedLayoutOfTheFullStateAndThePresetSubset: no
    // editor size, lock mode, loaded preset or Midi child.
    std::unique_ptr<juce::XmlElement> save (bool presetOnly = false)
    {
        auto e = std::make_unique<juce::XmlElement> ("State");
        manager.saveStateToXml (e.get(), presetOnly);
        return e;
    }

    // An ASSERT inside a helper returns only from the helper, so on unparsable text the test goes
    // on and the manager is left unloaded.
    void load (const juce::String& text, bool presetOnly = false)
    {
        auto e = juce::parseXML (text);
        ASSERT_NE (e, nullptr) << text;
        manager.loadStateFromXml (e.get(), presetOnly);
    }

    /** "1000": riff 0 alone is an edit target. */
    std::string targets()
    {
        std::string s;
        // One character per riff, in riff order: "0010" means riff 2 alone is an edit target.
        for (int i = 0; i < 4; ++i)
            s += riff (i).isEditTarget() ? '1' : '0';
        return s;
    }

    zt::ScopedUserFolder user;
    Processor processor;
    Manager& manager = processor.manager;
    zt::ManagerRecorder rec { manager };
};
}

TEST_F (ManagerState, SelectionAndAllModeKeepTheEditTargets)
{
    rec.take();
    EXPECT_EQ (targets(), "1000");

    manager.setSelectedRiff (0);
    EXPECT_TRUE (rec.take().empty()) << "unchanged selection posts nothing";
    manager.setAllMode (false);
    EXPECT_EQ (rec.take(), (E { "allMode:0" })) << "all mode has no change check";

    // All mode makes every riff an edit target, and leaving it leaves only the selected riff: {
    // true, 1 } gives "1111", then { false, 1 } gives "0100".
    const struct
    {
        bool all;
        u8 select;
        const char* targets;
    } steps[] {
        { false, 2, "0010" },
        { true, 2, "1111" },
        { true, 1, "1111" },
        { false, 1, "0100" },
        { true, 3, "1111" },
        { false, 3, "0001" },
    };

    for (const auto& s : steps)
    {
        // The selection is set before the mode, so leaving all mode already sees the new
        // selection.
        manager.setSelectedRiff (s.select);
        manager.setAllMode (s.all);
        EXPECT_EQ (targets(), s.targets) << (int) s.select << (s.all ? " all" : "");
    }
}

TEST_F (ManagerState, SavedLayoutOfTheFullStateAndThePresetSubset)
{
    const auto full = save (false);
    EXPECT_EQ (attributeNamesOf (*full), (std::vector<juce::String> { "allMode", "midiInMode", "selectedRiff", "editor-width", "editor-height", "lock-mode", "loaded-preset" }));
    EXPECT_EQ (childNames (*full), (std::vector<juce::String> { "Sequencer0", "Sequencer1", "Sequencer2", "Sequencer3", "Midi" }));
    EXPECT_EQ (childNames (*full->getChildByName ("Midi")), (std::vector<juce::String> { "Inputs", "Outputs", "Mapping" }));

    const auto preset = save (true);
    // The preset subset keeps only the three attributes that describe the sound, and no Midi
    // child.
    EXPECT_EQ (attributeNamesOf (*preset), (std::vector<juce::String> { "allMode", "midiInMode", "selectedRiff" }));
    EXPECT_EQ (childNames (*preset), (std::vector<juce::String> { "Sequencer0", "Sequencer1", "Sequencer2", "Sequencer3" }));
}

TEST_F (ManagerState, FullStateComesBackWholeInAnotherInstance)
{
    riff (0).setStep (3, note (67));
    riff (2).setStepsCount (24);
    riff (3).setActive (false);
    manager.setSelectedRiff (2);
    manager.setAllMode (true);
    manager.midiManager.setMidiKeyboardMode (true);
    manager.setLockMode (LockMode::lockSteps);
    manager.setEditorSize (900, 700);
    manager.midiManager.setPluginMidiOutputRiff (1);
    manager.midiManager.setOutputConnectionChannel (3, 9);
    manager.midiManager.inputChannel = 5;
    manager.midiManager.mapping.setCCForCommandId (41, 7);
    manager.savePreset ("Keep");
    const auto saved = save();

    Processor other;
    other.manager.loadStateFromXml (saved.get(), false);

    juce::XmlElement again ("State");
    other.manager.saveStateToXml (&again, false);
    // Comparing the whole serialised text fails on any attribute or child that is lost, changed or
    // reordered by the load.
    EXPECT_EQ (again.toString(), saved->toString());
    EXPECT_EQ (other.manager.loadedPreset, "Keep");
    EXPECT_EQ (other.manager.midiManager.mapping.getCommandForCC (7), 41);
    // Drained here, while `other` still exists, so its postings are not left pending after it
    // goes.
    zt::drainMessages();
}

// A legacy state has a single unnumbered "Sequencer" child; it loads into riff 0, and riffs 1 to 3
// lose their steps but keep their step count of 32.
TEST_F (ManagerState, LegacySingleRiffLoadsRiffZeroAndErasesTheOthersSteps)
{
    riff (0).setStep (0, note (50));
    riff (0).setStep (5, note (55));
    juce::XmlElement legacy ("State");
    riff (0).saveToXml (legacy.createNewChildElement ("Sequencer"));
    legacy.setAttribute ("selectedRiff", 2);
    const auto expected = riffXml (riff (0));

    riff (0).erase();
    for (int i = 1; i < 4; ++i)
    {
        riff (i).setStep (1, note (70 + i));
        riff (i).setStepsCount (32);
    }

    manager.setSelectedRiff (1);
    // Discards the selection event of the line above, so only the load's events are counted.
    rec.take();
    manager.loadStateFromXml (&legacy, false);

    EXPECT_EQ (riffXml (riff (0)), expected);

    for (int i = 1; i < 4; ++i)
    {
        for (auto& s : riff (i).getSteps())
            EXPECT_EQ (s, Step()) << "riff " << i;

        EXPECT_EQ (riff (i).getStepsCount(), 32) << "only the steps go";
    }

    EXPECT_EQ (manager.selectedRiff.load(), 2);
    EXPECT_EQ (targets(), "0010");

    // Riff 0 is selected first, then the stored riff; each notification reads the selection when it arrives.
    const auto events = rec.take();
    // Both notifications arrive after selectedRiff is already 2, so each of them reports 2.
    EXPECT_EQ (std::count (events.begin(), events.end(), "selected:2"), 2);
}

TEST_F (ManagerState, MissingRiffElementLeavesThatRiffAlone)
{
    for (int i = 0; i < 4; ++i)
        riff (i).setStep ((u8) i, note (60 + i));

    auto state = save();
    // True deletes the removed element, so the saved state has no Sequencer2 at all.
    state->removeChildElement (state->getChildByName ("Sequencer2"), true);
    std::vector<juce::String> stored;
    for (int i = 0; i < 4; ++i)
        stored.push_back (riffXml (riff (i)));

    for (int i = 0; i < 4; ++i)
    {
        riff (i).erase();
        riff (i).setStep (9, note (40));
        riff (i).setQuantization (noteLength1_8);
    }

    // Taken after the edits: riff 2 must keep them, since the loaded state has no element for it.
    const auto untouched = riffXml (riff (2));
    manager.loadStateFromXml (state.get(), false);

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (riffXml (riff (i)), i == 2 ? untouched : stored[(size_t) i]) << "riff " << i;
}

TEST_F (ManagerState, StateWithoutMidiKeepsTheMidiSettings)
{
    auto& midi = manager.midiManager;
    midi.setPluginMidiOutputRiff (2);
    midi.setOutputConnectionChannel (1, 5);
    midi.inputChannel = 3;
    midi.mapping.setCCForCommandId (40, 7);
    midi.mapping.learnCommandId = 9;

    // The state has no Midi child at all, so even the learning command id must survive the load.
    load (R"(<State allMode="0" selectedRiff="0"/>)");

    EXPECT_EQ (midi.pluginMidiOutputRiff.load(), 2);
    EXPECT_EQ (midi.getOutputChannel (1), 5);
    EXPECT_EQ (midi.inputChannel.load(), 3);
    EXPECT_EQ (midi.mapping.getCommandForCC (7), 40);
    EXPECT_EQ (midi.mapping.learnCommandId.load(), 9);
}

TEST_F (ManagerState, EditorSizeTakesDefaultsAndStaysWithinTheEditorsLimits)
{
    const struct
    {
        const char* attributes;
        const char* size;
    } cases[] {
        { "", "1024x768" },
        { R"(editor-width="900")", "900x768" },
        { R"(editor-width="1000" editor-height="700")", "1000x700" },
        { R"(editor-width="5000" editor-height="3000")", "4096x2304" },
        { R"(editor-width="10" editor-height="-3")", "256x144" },
        { R"(editor-width="wide" editor-height="2147483647")", "256x2304" },
    };

    for (const auto& c : cases)
    {
        rec.take();
        load (juce::String ("<State ") + c.attributes + "/>");
        EXPECT_EQ (std::to_string (manager.editorWidth.load()) + "x" + std::to_string (manager.editorHeight.load()), c.size) << c.attributes;

        // Posted in every case, also when the size stays.
        const auto events = rec.take();
        // The size is posted once per load even when it is unchanged, as in the repeated default
        // case.
        EXPECT_EQ (std::count (events.begin(), events.end(), std::string ("editorSize:") + c.size), 1) << c.attributes;
    }
}

TEST_F (ManagerState, LockModePostsOnlyChangesAndIgnoresUnknownModes)
{
    const struct
    {
        const char* value;
        int mode;
        bool posted;
    } cases[] {
        { "0", 0, false },
        { "2", 2, true },
        { "2", 2, false },
        { "3", 2, false },
        { "-1", 2, false },
        { "1", 1, true },
        { nullptr, 0, true }, // missing: the default, none
    };

    for (const auto& c : cases)
    {
        rec.take();
        load (c.value == nullptr ? juce::String ("<State/>") : "<State lock-mode=\"" + juce::String (c.value) + "\"/>");
        EXPECT_EQ ((int) manager.lockMode.load(), c.mode) << (c.value ? c.value : "missing");

        EXPECT_EQ (only (rec.take(), "lockMode:").size(), c.posted ? 1u : 0u) << (c.value ? c.value : "missing");
    }
}

TEST_F (ManagerState, OutOfRangeValuesAreIgnored)
{
    auto& midi = manager.midiManager;
    manager.setSelectedRiff (1);
    manager.setLockMode (LockMode::lockNotes);
    midi.setPluginMidiOutputRiff (3);
    midi.inputChannel = 4;

    // The third row holds values that wrap into range if cut to a byte (258 would read as 2, 257
    // as 1), so it checks that the range test sees the whole number.
    const char* bad[] {
        R"(<State selectedRiff="4" lock-mode="3"><Midi><Inputs channel="17"/><Outputs output-riff="5" output-channel0="0" output-channel1="17"/></Midi></State>)",
        R"(<State selectedRiff="-1" lock-mode="-1"><Midi><Inputs channel="-1"/><Outputs output-riff="-1" output-channel0="-3" output-channel1="256"/></Midi></State>)",
        R"(<State selectedRiff="255" lock-mode="258"><Midi><Inputs channel="273"/><Outputs output-riff="260" output-channel0="257" output-channel1="x"/></Midi></State>)",
    };

    for (auto* text : bad)
    {
        load (text);
        EXPECT_EQ (manager.selectedRiff.load(), 1) << text;
        EXPECT_EQ (targets(), "0100") << text;
        EXPECT_EQ (manager.lockMode.load(), LockMode::lockNotes) << text;
        EXPECT_EQ (midi.pluginMidiOutputRiff.load(), 3) << text;
        EXPECT_EQ (midi.inputChannel.load(), 4) << text;
        // Outputs 0 and 1 keep their channels 1 and 2, because every output channel in the rows
        // above is refused.
        EXPECT_EQ (midi.getOutputChannel (0), 1) << text;
        EXPECT_EQ (midi.getOutputChannel (1), 2) << text;
    }

    // The edges of each range are taken.
    load (R"(<State selectedRiff="3" lock-mode="2"><Midi><Inputs channel="16"/><Outputs output-riff="4" output-channel0="16" output-channel1="1"/></Midi></State>)");
    EXPECT_EQ (manager.selectedRiff.load(), 3);
    EXPECT_EQ (manager.lockMode.load(), LockMode::lockSteps);
    // Output riff 4 is taken although selectedRiff 4 is refused, so the output riff range is one
    // wider than the riff indices.
    EXPECT_EQ (midi.pluginMidiOutputRiff.load(), 4);
    EXPECT_EQ (midi.inputChannel.load(), 16);
    EXPECT_EQ (midi.getOutputChannel (0), 16);
    EXPECT_EQ (midi.getOutputChannel (1), 1);
}

// Both the name and the fast-preset slot are posted on every load, including when the stored
// preset is missing or empty.
TEST_F (ManagerState, LoadedPresetIsKeptOnlyWhileItExists)
{
    manager.savePreset ("Bass");
    manager.savePreset ("Lead");
    manager.setAssignedFastPresetForPreset (1, 5);
    ASSERT_EQ (manager.getPresetName (1), "Lead");

    rec.take();

    load (R"(<State loaded-preset="Lead"/>)");
    EXPECT_EQ (manager.loadedPreset, "Lead");
    EXPECT_EQ (manager.loadedFastPreset.load(), 5);
    EXPECT_EQ (only (rec.take(), "loaded"), (E { "loadedPreset:Lead", "loadedFast:5" }));

    const struct
    {
        const char* stored;
        const char* name;
        int slot;
    } cases[] {
        { "Bass", "Bass", -1 },
        { "Gone", "", -1 },
        { "lead", "", -1 }, // names compare exactly
        { "", "", -1 },
    };

    for (const auto& c : cases)
    {
        load ("<State loaded-preset=\"" + juce::String (c.stored) + "\"/>");
        EXPECT_EQ (manager.loadedPreset, c.name) << c.stored;
        EXPECT_EQ (manager.loadedFastPreset.load(), c.slot) << c.stored;

        EXPECT_EQ (only (rec.take(), "loaded"), (E { std::string ("loadedPreset:") + c.name, "loadedFast:" + std::to_string (c.slot) })) << c.stored;
    }
}

TEST_F (ManagerState, TwoListenersHearTheLoadedPresetPairInOnePosting)
{
    manager.savePreset ("Lead");
    manager.setAssignedFastPresetForPreset (0, 5);
    zt::drainMessages();

    // One posting: every listener hears the name, then every listener hears the slot, last registered first.
    std::vector<std::string> log;
    // Both recorders write to the same log with their own prefixes, so the combined order of
    // deliveries can be checked.
    zt::ManagerRecorder first { manager, "1:", &log }, second { manager, "2:", &log };
    load (R"(<State loaded-preset="Lead"/>)");
    zt::drainMessages();

    E loaded;
    for (auto& e : log)
        if (e.find (":loaded") != std::string::npos)
            loaded.push_back (e);

    // Name events come before slot events, and within each pair the listener registered last hears
    // first.
    EXPECT_EQ (loaded, (E { "2:loadedPreset:Lead", "1:loadedPreset:Lead", "2:loadedFast:5", "1:loadedFast:5" }));
}

TEST_F (ManagerState, FullLoadEmptiesTheUndoHistoryAndAPresetLoadDoesNot)
{
    const auto before = riffXml (riff (0));

    // Wrapping the step in an undoable action makes it a single entry in the undo history.
    const auto edit = [this] (int pitch) {
        manager.undoManager.startUndoableAction();
        riff (0).setStep (0, note (pitch));
        manager.undoManager.endUndoableAction();
    };

    edit (70);
    // A preset-only load keeps the history, so the undo below still takes back the pitch 70 edit.
    manager.loadStateFromXml (save (true).get(), true);
    manager.undoManager.undo();
    EXPECT_EQ (riffXml (riff (0)), before) << "a preset load keeps the history";

    edit (71);
    const auto edited = riffXml (riff (0));
    auto current = save();
    // A full load clears the history, so the undo below changes nothing and the pitch 71 edit
    // stays.
    manager.loadStateFromXml (current.get(), false);
    manager.undoManager.undo();
    EXPECT_EQ (riffXml (riff (0)), edited) << "a full load leaves nothing to undo";
    // Also checks that the full load left no undoable action open.
    EXPECT_FALSE (manager.undoManager.actionStarted);
}
