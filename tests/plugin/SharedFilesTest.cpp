#include "FileWriteFaults.h"
#include "PluginFixture.h"
#include "ScalesStore.h"
#include "RiffSupport.h"
#include "SharedFile.h"
#include "Storage.h"
#include "TestPlayHead.h"
#include "UserScales.h"
#include <gtest/gtest.h>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>

using namespace zarvel;

// The presets and scales files as programs share them: another program (a host beside the
// Standalone, a second host) changes them between this instance's changes, or at the same time.
// Nothing either one stores is lost, no user-scale id is given twice, and the message thread never
// waits for the presets file.
namespace
{
using Names = std::vector<juce::String>;

Names presetNamesIn (const juce::File& file)
{
    Names names;

    if (auto xml = juce::parseXML (file))
        for (auto* e : xml->getChildIterator())
            names.push_back (e->getStringAttribute ("name"));

    return names;
}

/** What another program does: reads the file, changes it, and replaces it whole. */
void changeElsewhere (const juce::File& file, const std::function<void (juce::XmlElement&)>& change)
{
    auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    change (*xml);
    ASSERT_TRUE (Storage::writeXml (*xml, file));
}

juce::XmlElement* addPresetTo (juce::XmlElement& presets, const juce::String& name)
{
    auto* preset = presets.createNewChildElement ("Preset");
    preset->setAttribute ("name", name);
    return preset;
}

std::string scaleIdsIn (const juce::File& file)
{
    std::string s;

    if (auto xml = juce::parseXML (file))
        for (auto* scale : xml->getChildIterator())
            s += (s.empty() ? "" : " ") + scale->getStringAttribute ("id").toStdString() + ":" + scale->getStringAttribute ("name").toStdString();

    return s;
}

std::string userScaleTable()
{
    std::string s;

    for (auto& t : UserScales::getInstance().getScales())
        s += (s.empty() ? "" : " ") + std::to_string (t.id) + ":" + t.name.toStdString();

    return s;
}

struct SharedFiles : zt::PluginFixture
{
    SharedFiles()
        : PluginFixture ("presets.xml", true)
    {}

    Names names()
    {
        Names result;
        for (int i = 0; i < manager().getNumPresets(); ++i)
            result.push_back (manager().getPresetName (i));
        return result;
    }

    juce::String slotOnDisk (int slot) const { return juce::parseXML (file())->getStringAttribute ("f-" + juce::String (slot)); }

    /** Delivers messages until the list shows these presets (at most some seconds). */
    bool listShows (const Names& expected)
    {
        for (int i = 0; i < 1000 && names() != expected; ++i)
        {
            zt::drainMessages();
            juce::Thread::sleep (5);
        }

        return names() == expected;
    }
};
} // namespace

// A program opened before this one changed the file since; this instance's saves, slot changes and
// deletions go onto what is in the file, and its list takes in what the other program saved.
TEST_F (SharedFiles, AnotherProgramsPresetsAndSlotsAreKept)
{
    build();
    manager().savePreset ("Mine");
    manager().savePreset ("Gone");
    ASSERT_TRUE (manager().savePresetsToStorage());

    changeElsewhere (file(), [] (juce::XmlElement& xml) {
        addPresetTo (xml, "Verse0");
        xml.setAttribute ("f-5", "Verse0");
        xml.removeChildElement (xml.getChildByAttribute ("name", "Gone"), true);
    });

    manager().savePreset ("Chorus");
    manager().setAssignedFastPresetForPreset (0, 2); // Chorus
    manager().removePreset ("Mine");

    EXPECT_EQ (presetNamesIn (file()), (Names { "Chorus", "Verse0" }));
    EXPECT_EQ (slotOnDisk (5), "Verse0");
    EXPECT_EQ (slotOnDisk (2), "Chorus");
    EXPECT_TRUE (listShows ({ "Chorus", "Verse0" }));

    // Without a change of its own: the look when the presets panel or the bar opens.
    changeElsewhere (file(), [] (juce::XmlElement& xml) { addPresetTo (xml, "Bridge"); });
    manager().checkPresetsFile();
    EXPECT_TRUE (listShows ({ "Chorus", "Verse0", "Bridge" }));
    EXPECT_EQ (manager().presets->fastPresetNames[5], "Verse0");
}

// Another program holds the file: every change shows at once and none waits for the file, which
// takes them once it is free; the instance's destruction waits for that.
TEST_F (SharedFiles, ChangesNeverWaitForTheFileAndDestructionWaitsForThem)
{
    build();
    manager().savePreset ("First");
    const auto path = file();
    const auto before = path.loadFileAsString();

    auto held = std::make_unique<FileLock> (path, 1000);
    ASSERT_TRUE (held->isLocked());

    manager().savePreset ("Second");
    manager().setAssignedFastPresetForPreset (1, 3); // Second
    manager().removePreset ("First");
    manager().savePreset ("Third");
    EXPECT_EQ (names(), (Names { "Second", "Third" }));
    EXPECT_EQ (manager().presets->fastPresetNames[3], "Second");
    EXPECT_EQ (manager().loadedPreset, "Third");

    juce::Thread::sleep (100);
    EXPECT_EQ (path.loadFileAsString(), before);

    std::thread otherLetsGo ([&held] {
        juce::Thread::sleep (200);
        held.reset();
    });

    release();
    otherLetsGo.join();
    EXPECT_EQ (presetNamesIn (path), (Names { "Second", "Third" }));
    EXPECT_EQ (juce::parseXML (path)->getStringAttribute ("f-3"), "Second");
}

// Two stores of one file in one process, changed from two threads at once, as two programs would:
// the lock keeps them apart (JUCE's InterProcessLock would not: its locks are the whole process's).
TEST_F (SharedFiles, TwoStoresOfOneFileInOneProcessKeepEverything)
{
    const auto path = user.folder().getChildFile ("presets.xml");
    const auto run = [] (PresetStore& store, const juce::String& tag, int firstSlot) {
        for (int i = 0; i < 40; ++i)
        {
            const auto name = tag + juce::String (i);
            auto preset = std::make_shared<juce::XmlElement> ("Preset");
            preset->setAttribute ("name", name);
            store.apply (PresetStore::Operation::save (name, preset));

            if (i % 5 == 0)
                store.apply (PresetStore::Operation::assign (name, firstSlot + i / 5));

            if (i % 5 == 4)
                store.apply (PresetStore::Operation::remove (tag + juce::String (i - 1)));

            std::this_thread::yield();
        }
    };

    {
        PresetStore a (path), b (path);
        std::thread first ([&] { run (a, "A", 0); });
        std::thread second ([&] { run (b, "B", 8); });
        first.join();
        second.join();
        EXPECT_TRUE (a.flush());
        EXPECT_TRUE (b.flush());
    }

    Names expected;
    for (auto* tag : { "A", "B" })
        for (int i = 0; i < 40; ++i)
            if (i % 5 != 3)
                expected.push_back (tag + juce::String (i));

    auto onDisk = presetNamesIn (path);
    std::sort (onDisk.begin(), onDisk.end());
    std::sort (expected.begin(), expected.end());
    EXPECT_EQ (onDisk, expected);

    const auto xml = juce::parseXML (path);
    for (int i = 0; i < 40; i += 5)
    {
        EXPECT_EQ (xml->getStringAttribute ("f-" + juce::String (i / 5)), "A" + juce::String (i));
        EXPECT_EQ (xml->getStringAttribute ("f-" + juce::String (8 + i / 5)), "B" + juce::String (i));
    }
}

// Two real programs on one user folder, each saving, assigning, deleting and adding scales while
// the other does: afterwards the files hold everything both stored, and no scale id went to both.
TEST_F (SharedFiles, TwoProgramsLoseNothingAndShareNoScaleId)
{
    constexpr int rounds = 32;
    juce::ChildProcess a, b;
    ASSERT_TRUE (a.start (juce::StringArray { ZARVEL_SHARED_FILES_HELPER, "A", juce::String (rounds), "0" }, juce::ChildProcess::wantStdOut));
    ASSERT_TRUE (b.start (juce::StringArray { ZARVEL_SHARED_FILES_HELPER, "B", juce::String (rounds), "8" }, juce::ChildProcess::wantStdOut));

    juce::StringArray outputs;
    for (auto* p : { &a, &b })
    {
        const auto text = p->readAllProcessOutput();
        ASSERT_TRUE (p->waitForProcessToFinish (120000));
        EXPECT_EQ (p->getExitCode(), 0u);
        outputs.add (text);
    }

    std::map<juce::String, int> idOf;
    std::set<int> ids;

    for (auto& out : outputs)
    {
        EXPECT_TRUE (out.contains ("lost 0\n") && out.contains ("written 1\n")) << out;

        for (auto& line : juce::StringArray::fromLines (out))
        {
            const auto words = juce::StringArray::fromTokens (line, " ", {});

            if (words[0] != "scale")
                continue;

            EXPECT_EQ (words[3], "1") << line;
            EXPECT_TRUE (ids.insert (words[2].getIntValue()).second) << "given twice: " << line;
            idOf[words[1]] = words[2].getIntValue();
        }
    }

    Names expected;
    for (auto* tag : { "A", "B" })
        for (int i = 0; i < rounds; ++i)
            if (i % 4 != 2)
                expected.push_back (tag + juce::String ("-") + juce::String (i));

    auto onDisk = presetNamesIn (file());
    std::sort (onDisk.begin(), onDisk.end());
    std::sort (expected.begin(), expected.end());
    EXPECT_EQ (onDisk, expected);

    const auto presets = juce::parseXML (file());
    for (int i = 0; i < rounds; i += 4)
    {
        EXPECT_EQ (presets->getStringAttribute ("f-" + juce::String (i / 4)), "A-" + juce::String (i));
        EXPECT_EQ (presets->getStringAttribute ("f-" + juce::String (8 + i / 4)), "B-" + juce::String (i));
    }

    const auto scales = juce::parseXML (file ("scales.xml"));
    ASSERT_NE (scales, nullptr);
    EXPECT_EQ (scales->getNumChildElements(), rounds); // half of the rounds of each program

    for (auto* scale : scales->getChildIterator())
        EXPECT_EQ (scale->getIntAttribute ("id"), idOf[scale->getStringAttribute ("name")]) << scale->getStringAttribute ("name");
}

// Two programs save into free fast-preset slots, each from a document read before the other one
// saved: each new preset takes the first "Preset N" free in the file, and its slot. The name the
// file gave reaches the list, the bar and the loaded-preset mark of the program that saved.
TEST_F (SharedFiles, FastSavesOfTwoProgramsIntoFreeSlotsKeepBothPresetsAndSlots)
{
    build();
    const auto ready = user.root.getChildFile ("ready"), go = user.root.getChildFile ("go");
    juce::ChildProcess other;
    ASSERT_TRUE (other.start (juce::StringArray { ZARVEL_SHARED_FILES_HELPER, "fast", "5", ready.getFullPathName(), go.getFullPathName() },
                              juce::ChildProcess::wantStdOut));

    for (int i = 0; i < 6000 && ! ready.exists() && other.isRunning(); ++i)
        juce::Thread::sleep (10);

    ASSERT_TRUE (ready.exists()) << other.readAllProcessOutput();

    // This program saves first; the other one saves from its document without this preset.
    manager().saveFastPreset (3);
    ASSERT_TRUE (manager().presets->flush());
    ASSERT_TRUE (go.create().wasOk());

    const auto output = other.readAllProcessOutput();
    ASSERT_TRUE (other.waitForProcessToFinish (60000));
    EXPECT_EQ (other.getExitCode(), 0u);
    EXPECT_TRUE (output.contains ("loaded Preset 2 5\n") && output.contains ("written 1\n")) << output;

    // Now this program's document lacks the other's preset.
    manager().saveFastPreset (7);
    EXPECT_EQ (presetNamesIn (file()), (Names { "Preset 1", "Preset 2", "Preset 3" }));
    EXPECT_EQ (slotOnDisk (3), "Preset 1");
    EXPECT_EQ (slotOnDisk (5), "Preset 2");
    EXPECT_EQ (slotOnDisk (7), "Preset 3");

    EXPECT_TRUE (listShows ({ "Preset 1", "Preset 2", "Preset 3" }));
    zt::drainMessages();
    EXPECT_EQ (manager().presets->fastPresetNames.joinIntoString (","), ",,,Preset 1,,Preset 2,,Preset 3,,,,,,,,");
    EXPECT_EQ (manager().loadedPreset, "Preset 3");
    EXPECT_EQ (manager().loadedFastPreset.load(), 7);
}

// Another program took the name and the slot while this one's document was not read again: the
// new preset gets the next free name and no slot, and a save over the slot that follows before the
// file takes either goes to the new preset, not to the other program's.
TEST_F (SharedFiles, AFastSaveIntoASlotTakenMeanwhileKeepsBothPresets)
{
    build();
    auto held = std::make_unique<FileLock> (file(), 1000);
    ASSERT_TRUE (held->isLocked());

    changeElsewhere (file(), [] (juce::XmlElement& xml) {
        addPresetTo (xml, "Preset 1")->setAttribute ("theirs", 1);
        xml.setAttribute ("f-4", "Preset 1");
    });

    manager().saveFastPreset (4);
    ASSERT_EQ (manager().loadedPreset, "Preset 1");
    manager().setSelectedRiff (2);
    manager().saveFastPreset (4); // over the slot's preset, as this document shows it
    held.reset();

    const auto xml = juce::parseXML (file());
    ASSERT_NE (xml, nullptr);
    ASSERT_EQ (presetNamesIn (file()), (Names { "Preset 1", "Preset 2" }));
    EXPECT_EQ (xml->getStringAttribute ("f-4"), "Preset 1");
    EXPECT_TRUE (xml->getChildElement (0)->hasAttribute ("theirs"));
    EXPECT_FALSE (xml->getChildElement (0)->hasAttribute ("selectedRiff"));
    EXPECT_EQ (xml->getChildElement (1)->getIntAttribute ("selectedRiff"), 2);

    EXPECT_TRUE (listShows ({ "Preset 1", "Preset 2" }));
    zt::drainMessages();
    EXPECT_EQ (manager().presets->fastPresetNames[4], "Preset 1");
    EXPECT_EQ (manager().loadedPreset, "Preset 2");
    EXPECT_EQ (manager().loadedFastPreset.load(), -1);
}

// Another program deleted "Preset 2" while this one still shows it; a fast save here shows its
// preset as "Preset 3", and a change to "Preset 2" as shown follows before the file takes either.
// The new preset keeps the name shown for it, so the change never reaches it.
TEST_F (SharedFiles, AFastSaveNeverTakesANameShownForAnotherPreset)
{
    struct Case
    {
        const char* change;
        Names onDisk;
        const char* loaded;
    };

    for (const auto& c : { Case { "remove", { "Preset 1", "Preset 3" }, "Preset 3" },
                           Case { "save", { "Preset 1", "Preset 2", "Preset 3" }, "Preset 2" } })
    {
        SCOPED_TRACE (c.change);
        release();
        ASSERT_TRUE (file().deleteFile());
        build();
        manager().savePreset ("Preset 1");
        manager().savePreset ("Preset 2");
        ASSERT_TRUE (manager().presets->flush());

        auto held = std::make_unique<FileLock> (file(), 1000);
        ASSERT_TRUE (held->isLocked());
        changeElsewhere (file(), [] (juce::XmlElement& xml) { xml.removeChildElement (xml.getChildByAttribute ("name", "Preset 2"), true); });

        manager().setSelectedRiff (2);
        manager().saveFastPreset (5);
        ASSERT_EQ (manager().loadedPreset, "Preset 3");
        manager().setSelectedRiff (3);

        if (juce::String (c.change) == "remove")
            manager().removePreset ("Preset 2");
        else
            manager().savePreset ("Preset 2");

        held.reset();
        ASSERT_TRUE (manager().presets->flush());

        const auto xml = juce::parseXML (file());
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (presetNamesIn (file()), c.onDisk);
        EXPECT_EQ (xml->getStringAttribute ("f-5"), "Preset 3");

        if (auto* fast = xml->getChildByAttribute ("name", "Preset 3"))
        {
            EXPECT_EQ (fast->getIntAttribute ("selectedRiff"), 2);
        }

        EXPECT_TRUE (listShows (c.onDisk));
        zt::drainMessages();
        EXPECT_EQ (manager().loadedPreset, c.loaded);
    }
}

// Another program deleted "Preset 2" while this one still shows it, and a program that closed kept
// aside an add from "Preset 1". This one then deletes "Preset 2" as it shows it: the kept-aside
// preset takes neither name, so it is not deleted with it.
TEST_F (SharedFiles, AKeptAsideAddNeverTakesANameShownForAnotherPreset)
{
    writeFile (R"(<KestravaZarvel_Presets><Preset name="Preset 1"/><Preset name="Preset 2"/></KestravaZarvel_Presets>)");
    build();
    ASSERT_EQ (names(), (Names { "Preset 1", "Preset 2" }));

    // Written while no write of this store looked.
    ASSERT_TRUE (file().replaceWithText (R"(<KestravaZarvel_Presets><Preset name="Preset 1"/></KestravaZarvel_Presets>)"));
    writeFile (R"(<KestravaZarvel_PendingChanges><Change kind="add" name="Preset 1" shown="Preset 1"><Preset name="Preset 1" theirs="1"/></Change></KestravaZarvel_PendingChanges>)",
               ".presets.xml.pending-000000000000001-1-1");

    manager().removePreset ("Preset 2");
    ASSERT_TRUE (manager().presets->flush());

    const auto xml = juce::parseXML (file());
    ASSERT_NE (xml, nullptr);
    const auto* theirs = xml->getChildByAttribute ("theirs", "1");
    ASSERT_NE (theirs, nullptr) << xml->toString();
    EXPECT_EQ (theirs->getStringAttribute ("name"), "Preset 3");
    EXPECT_TRUE (listShows ({ "Preset 1", "Preset 3" }));
}

// Unreadable files at the start while another program holds their locks, which puts good files in
// their place meanwhile: nothing is moved aside without the lock, and the good files, read again
// under it, are kept where they are and taken in.
TEST_F (SharedFiles, AnUnreadableFileIsKeptAsideOnlyUnderItsLockAndWhileItIsUnreadable)
{
    const auto presetsFile = file(), scalesFile = file ("scales.xml");
    writeFile ("<KestravaZarvel_Presets><Preset name=\"Cut", "presets.xml");
    writeFile ("<KestravaZarvel_Scales><Scale id=\"58\"", "scales.xml");
    const auto cutPresets = presetsFile.loadFileAsString(), cutScales = scalesFile.loadFileAsString();

    auto presetsHeld = std::make_unique<FileLock> (presetsFile, 1000);
    auto scalesHeld = std::make_unique<FileLock> (scalesFile, 1000);
    ASSERT_TRUE (presetsHeld->isLocked() && scalesHeld->isLocked());

    // The scales are looked at while the instance is made: it waits for their lock, then gives up.
    build();
    manager().savePreset ("Mine");
    EXPECT_EQ (presetsFile.loadFileAsString(), cutPresets);
    EXPECT_EQ (scalesFile.loadFileAsString(), cutScales);

    ASSERT_TRUE (presetsFile.replaceWithText (R"(<KestravaZarvel_Presets f-2="Theirs"><Preset name="Theirs"/></KestravaZarvel_Presets>)"));
    ASSERT_TRUE (scalesFile.replaceWithText (R"(<KestravaZarvel_Scales><Scale id="58" name="Theirs"/></KestravaZarvel_Scales>)"));
    presetsHeld.reset();
    scalesHeld.reset();

    EXPECT_TRUE (manager().saveUserScale ("Mine"));
    EXPECT_EQ (presetNamesIn (file()), (Names { "Mine", "Theirs" }));
    EXPECT_EQ (slotOnDisk (2), "Theirs");
    EXPECT_EQ (scaleIdsIn (scalesFile), "58:Theirs 59:Mine");
    EXPECT_EQ (zt::fileNamesIn (user.folder()), juce::StringArray ({ "presets.xml", "scales.xml" }));
    EXPECT_TRUE (listShows ({ "Mine", "Theirs" }));
}

// A link to a copy elsewhere (a folder a sync service keeps) stays a link: the copy is written.
TEST_F (SharedFiles, LinksAreWrittenThrough)
{
    const auto synced = user.root.getChildFile ("synced");
    ASSERT_TRUE (synced.createDirectory().wasOk());
    ASSERT_TRUE (synced.getChildFile ("presets.xml").replaceWithText (R"(<KestravaZarvel_Presets><Preset name="Old"/></KestravaZarvel_Presets>)"));
    ASSERT_TRUE (synced.getChildFile ("scales.xml").replaceWithText (R"(<KestravaZarvel_Scales><Scale id="58" name="Old"/></KestravaZarvel_Scales>)"));
    ASSERT_TRUE (user.folder().createDirectory().wasOk());

    // One link relative to its folder, one absolute.
    ASSERT_EQ (::symlink ("../../synced/presets.xml", file ("presets.xml").getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (synced.getChildFile ("scales.xml").createSymbolicLink (file ("scales.xml"), false));

    build();
    manager().savePreset ("New");
    EXPECT_TRUE (manager().saveUserScale ("Mine"));

    EXPECT_TRUE (file ("presets.xml").isSymbolicLink());
    EXPECT_TRUE (file ("scales.xml").isSymbolicLink());
    EXPECT_EQ (presetNamesIn (synced.getChildFile ("presets.xml")), (Names { "New", "Old" }));
    EXPECT_EQ (scaleIdsIn (synced.getChildFile ("scales.xml")), "58:Old 59:Mine");
    EXPECT_EQ (zt::fileNamesIn (synced), juce::StringArray ({ "presets.xml", "scales.xml" }));
}

// Another program adds scales between this one's, and removes one a riff here still plays: a new
// scale's id is chosen from the file's ids and the ids riffs use, so none is given twice.
TEST_F (SharedFiles, ScaleIdsComeFromTheFileAndTheRiffs)
{
    const auto scalesFile = file ("scales.xml");
    build();
    EXPECT_TRUE (manager().saveUserScale ("Mine"));
    ASSERT_EQ (riff (0).getScale().getTypeId(), 58);

    changeElsewhere (scalesFile, [] (juce::XmlElement& xml) {
        auto* theirs = xml.createNewChildElement ("Scale");
        theirs->setAttribute ("id", 59);
        theirs->setAttribute ("name", "Theirs");
    });

    manager().setSelectedRiff (1);
    EXPECT_TRUE (manager().saveUserScale ("Next"));
    EXPECT_EQ (riff (1).getScale().getTypeId(), 60);
    EXPECT_EQ (scaleIdsIn (scalesFile), "58:Mine 59:Theirs 60:Next");

    // The other program removes both of this instance's scales, which its riffs still play.
    changeElsewhere (scalesFile, [] (juce::XmlElement& xml) {
        xml.removeChildElement (xml.getChildByAttribute ("id", "58"), true);
        xml.removeChildElement (xml.getChildByAttribute ("id", "60"), true);
    });

    auto second = std::make_unique<Processor>();
    EXPECT_EQ (userScaleTable(), "59:Theirs");
    EXPECT_TRUE (second->manager.saveUserScale ("Later"));
    EXPECT_EQ (second->manager.selected().getScale().getTypeId(), 61);
    EXPECT_EQ (scaleIdsIn (scalesFile), "59:Theirs 61:Later");
    EXPECT_EQ (riff (0).getScale().getTypeId(), 58);
    second.reset();
    zt::drainMessages();
}

// A scale the file could not take stays for the session, also when another instance opens (which
// reads the file again only when it changed) and when another program changed the file meanwhile;
// the next write that can stores it.
TEST_F (SharedFiles, AScaleNotWrittenStaysWhileAnotherInstanceOpens)
{
    const auto scalesFile = file ("scales.xml");
    build();
    EXPECT_TRUE (manager().saveUserScale ("First"));
    manager().setSelectedRiff (1);

    {
        zt::ScopedFileSizeLimit full (10);
        EXPECT_FALSE (manager().saveUserScale ("Kept"));
    }

    ASSERT_EQ (riff (1).getScale().getTypeId(), 59);
    auto second = std::make_unique<Processor>();
    EXPECT_EQ (userScaleTable(), "58:First 59:Kept");
    second.reset();

    changeElsewhere (scalesFile, [] (juce::XmlElement& xml) {
        auto* theirs = xml.createNewChildElement ("Scale");
        theirs->setAttribute ("id", 70);
        theirs->setAttribute ("name", "Theirs");
    });

    second = std::make_unique<Processor>();
    EXPECT_EQ (userScaleTable(), "58:First 70:Theirs 59:Kept");
    EXPECT_TRUE (second->manager.saveUserScalesToStorage());
    EXPECT_EQ (scaleIdsIn (scalesFile), "58:First 70:Theirs 59:Kept");
    EXPECT_EQ (riff (1).getScale().getTypeId(), 59);
    second.reset();
    zt::drainMessages();
}

namespace
{
/** What another program's scale write leaves: scale 58 of its own. */
constexpr const char* theirScale58 = R"(<KestravaZarvel_Scales><Scale id="58" name="Theirs"><I>5</I></Scale></KestravaZarvel_Scales>)";
} // namespace

// Scales this program could not write took ids 58 and 59 here (the file's lock held elsewhere, then
// a full disk), and another program's scale took 58 in the file. The next write gives them 59 and
// 60; every riff of the process on them, and every undo snapshot, follows its scale at once (all
// moves together: "Mine" takes the old id of "Next"). The riffs play the notes they played, a
// project saved then names their scale, and the other program's scale keeps 58.
TEST_F (SharedFiles, RiffsFollowTheirScaleToTheIdTheFileGivesIt)
{
    const auto scalesFile = file ("scales.xml");
    build();
    auto second = std::make_unique<Processor>();
    riff (0).setStep (0, zt::note (63));
    riff (0).setStep (1, zt::note (66));
    riff (1).setStep (0, zt::note (61));

    {
        const FileLock elsewhere (scalesFile, 1000);
        ASSERT_TRUE (elsewhere.isLocked());
        EXPECT_FALSE (manager().saveUserScale ("Mine"));
    }

    manager().setSelectedRiff (1);

    {
        zt::ScopedFileSizeLimit full (10);
        EXPECT_FALSE (manager().saveUserScale ("Next"));
    }

    ASSERT_EQ (riff (0).getScale().getTypeId(), 58);
    ASSERT_EQ (riff (1).getScale().getTypeId(), 59);
    auto& secondRiff = *second->manager.sequencers[2];
    ASSERT_TRUE (secondRiff.getScale().setType (58));

    // A snapshot with both ids; riff 1 then leaves "Next", whose id no riff plays any more.
    manager().undoManager.startUndoableAction();
    ASSERT_TRUE (riff (1).getScale().setType (4));
    manager().undoManager.endUndoableAction();

    auto expected = riff (0).getSettings();
    expected.scaleTypeId = 59;
    writeFile (theirScale58, "scales.xml");

    EXPECT_TRUE (manager().saveUserScalesToStorage());
    EXPECT_EQ (scaleIdsIn (scalesFile), "58:Theirs 59:Mine 60:Next");
    EXPECT_EQ (userScaleTable(), "58:Theirs 59:Mine 60:Next");
    EXPECT_TRUE (riff (0).getSettings() == expected);
    EXPECT_EQ (riff (0).getScale().getNotes(), (std::set<u8> { 0, 3, 6 }));
    EXPECT_EQ (secondRiff.getScale().getTypeId(), 59);
    EXPECT_EQ (secondRiff.getScale().getNotes(), (std::set<u8> { 0, 3, 6 }));
    EXPECT_EQ (riff (1).getScale().getTypeId(), 4);

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    auto reloaded = std::make_unique<Processor>();
    reloaded->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (reloaded->manager.sequencers[0]->getScale().getTypeId(), 59);
    EXPECT_EQ (reloaded->manager.sequencers[0]->getScale().getNotes(), (std::set<u8> { 0, 3, 6 }));

    manager().undoManager.undo();
    EXPECT_EQ (riff (0).getScale().getTypeId(), 59);
    EXPECT_EQ (riff (1).getScale().getTypeId(), 60);
    EXPECT_EQ (riff (1).getScale().getNotes(), (std::set<u8> { 0, 1 }));

    reloaded.reset();
    second.reset();
    zt::drainMessages();
}

// The same renumbering on the thread that writes the scales while the audio thread plays the riff
// and the message thread takes and undoes snapshots of it: whatever the order, the riff and every
// snapshot end on the new id.
TEST_F (SharedFiles, RiffsFollowTheirScaleWhileTheAudioThreadPlaysAndTheHistoryChanges)
{
    build();
    zt::TestPlayHead host;
    processor->setPlayHead (&host);
    processor->prepareToPlay (48000.0, 256);
    riff (0).setStep (0, zt::note (63));

    {
        zt::ScopedFileSizeLimit full (10);
        EXPECT_FALSE (manager().saveUserScale ("Mine"));
    }

    ASSERT_EQ (riff (0).getScale().getTypeId(), 58);
    writeFile (theirScale58, "scales.xml");

    std::atomic<bool> stop { false }, written { false }, done { false };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer events;

        while (! stop.load())
        {
            events.clear();
            processor->processBlock (buffer, events);
            host.time += 256;
        }
    });

    std::thread writer ([&] {
        juce::Thread::sleep (5);
        written = ScalesStore::forFile (manager().scalesFile).write();
        done = true;
    });

    auto& undo = manager().undoManager;

    for (int i = 0; i < 400 || ! done.load(); ++i)
    {
        undo.startUndoableAction();
        riff (0).setStepsCount ((u8) (8 + i % 8));
        undo.endUndoableAction();

        if (i % 3 == 2)
            undo.undo();
    }

    writer.join();
    stop = true;
    audio.join();
    processor->releaseResources();

    EXPECT_TRUE (written.load());
    EXPECT_EQ (userScaleTable(), "58:Theirs 59:Mine");
    EXPECT_EQ (riff (0).getScale().getTypeId(), 59);
    EXPECT_EQ (riff (0).getScale().getNotes(), (std::set<u8> { 0, 3 }));

    for (auto& entry : undo.history)
    {
        if (entry.used)
        {
            EXPECT_EQ (entry.riffs[0].scaleTypeId, 59);
        }
    }

    processor->setPlayHead (nullptr);
}

// A scale this program could not write, then removed before the file took either change, while
// another program's scale took its id in the file: the removal takes this program's scale, not
// the other program's.
TEST_F (SharedFiles, ARemovalTheFileDidNotTakeRemovesOnlyItsOwnScale)
{
    const auto scalesFile = file ("scales.xml");
    build();

    {
        zt::ScopedFileSizeLimit full (10);
        EXPECT_FALSE (manager().saveUserScale ("Mine"));
        ASSERT_EQ (riff (0).getScale().getTypeId(), 58);
        EXPECT_FALSE (manager().removeUserScale (58));
    }

    writeFile (theirScale58, "scales.xml");
    EXPECT_TRUE (manager().saveUserScalesToStorage());
    EXPECT_EQ (scaleIdsIn (scalesFile), "58:Theirs");
    EXPECT_EQ (userScaleTable(), "58:Theirs");
}

// A folder and a dangling link named as kept-aside changes are no program's changes: they are
// passed over, and a look at the file rewrites nothing (reading them as changes still to apply,
// every look rewrote the whole library).
TEST_F (SharedFiles, KeptAsideNamesThatAreNoFilesArePassedOver)
{
    writeFile (R"(<KestravaZarvel_Presets><Preset name="Kept"/></KestravaZarvel_Presets>)");
    ASSERT_TRUE (user.folder().getChildFile (".presets.xml.pending-000000000000001-1-1").createDirectory().wasOk());
    ASSERT_TRUE (user.root.getChildFile ("gone").createSymbolicLink (user.folder().getChildFile (".presets.xml.pending-000000000000002-1-1"), false));
    build();
    ASSERT_TRUE (manager().presets->flush());
    const auto before = FileStamp::of (file());

    for (int i = 0; i < 3; ++i)
    {
        manager().checkPresetsFile();
        juce::Thread::sleep (100);
        ASSERT_TRUE (manager().presets->flush());
    }

    EXPECT_TRUE (FileStamp::of (file()) == before);
    EXPECT_EQ (presetNamesIn (file()), (Names { "Kept" }));
}

// A write that applies kept-aside changes names them in the file, so that should they stay (a
// file that cannot be removed), no program applies them again: one the file names is removed, not
// applied a second time.
TEST_F (SharedFiles, KeptAsideChangesAreAppliedOnce)
{
    const auto add = [] (const char* name) {
        return juce::String (R"(<KestravaZarvel_PendingChanges><Change kind="add" name=")") + name + R"("><Preset name=")" + name
            + R"("/></Change></KestravaZarvel_PendingChanges>)";
    };

    writeFile (R"(<KestravaZarvel_Presets appliedChanges="000000000000001-1-1"><Preset name="Twice"/></KestravaZarvel_Presets>)");
    writeFile (add ("Twice"), ".presets.xml.pending-000000000000001-1-1");
    writeFile (add ("Once"), ".presets.xml.pending-000000000000002-1-1");
    build();
    ASSERT_TRUE (manager().presets->flush());

    const auto xml = juce::parseXML (file());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (presetNamesIn (file()), (Names { "Once", "Twice" }));
    EXPECT_EQ (xml->getStringAttribute ("appliedChanges"), "000000000000002-1-1");
    EXPECT_TRUE (namesStartingWith (user.folder(), ".presets.xml.pending-").empty());

    // Once they are gone, the next write names them no more.
    manager().savePreset ("Mine");
    EXPECT_FALSE (juce::parseXML (file())->hasAttribute ("appliedChanges"));
}

// Writers killed mid-write leave temporary files beside the presets and scales files (beside what
// a link leads to); the next write of that file removes them, and nothing else of the folder.
TEST_F (SharedFiles, TemporaryFilesOfKilledWritersGoWithTheNextWrite)
{
    const auto folder = user.folder(), synced = user.root.getChildFile ("synced");
    ASSERT_TRUE (folder.createDirectory().wasOk() && synced.createDirectory().wasOk());
    ASSERT_TRUE (synced.getChildFile ("scales.xml").replaceWithText (R"(<KestravaZarvel_Scales><Scale id="58" name="Old"/></KestravaZarvel_Scales>)"));
    ASSERT_TRUE (synced.getChildFile ("scales.xml").createSymbolicLink (folder.getChildFile ("scales.xml"), false));

    const auto leave = [] (const juce::File& f) { ASSERT_TRUE (f.replaceWithText ("<KestravaZarvel_Presets><Preset name=\"Cut")); };

    // As writers leave them: a process id and a count in hex, with what a name already taken adds.
    for (auto* name : { "presets_temp1f4a_3.xml", "presets_temp2b_1c2.xml", "presets_temp2b_9_2.xml" })
        leave (folder.getChildFile (name));

    leave (synced.getChildFile ("scales_temp1f4a_5.xml"));

    // Not theirs: other names, another file's, a folder and a link.
    const juce::StringArray others { "presets_temp.xml", "presets_tempo.xml", "presets_temp1f4a.xml", "presets_temp1f4a_3.kzp", "presets.xml_temp1f4a_3.bad" };

    for (auto& name : others)
        leave (folder.getChildFile (name));

    // A program killed while it kept its changes aside leaves one of those too, found once it has
    // not changed for a while (a closing program writes them without the lock: a fresh one may
    // still be written); not theirs: another file's of the same look.
    const auto killedWhileKeepingAside = folder.getChildFile (".presets.xml_temp1f4a_7.pending-000000000000001-1-1");
    leave (killedWhileKeepingAside);
    ASSERT_TRUE (killedWhileKeepingAside.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::seconds (Storage::siblingWriteSeconds + 1)));
    leave (folder.getChildFile (".presets.xml_temp1f4b_8.pending-000000000000002-1-1"));
    leave (folder.getChildFile (".presets.xml_temp1f4a_7.other"));

    ASSERT_TRUE (folder.getChildFile ("presets_temp1f4a_4.xml").createDirectory().wasOk());
    const auto linked = user.root.getChildFile ("linked.xml");
    leave (linked);
    ASSERT_TRUE (linked.createSymbolicLink (folder.getChildFile ("presets_temp1f4a_6.xml"), false));

    build();
    manager().savePreset ("New");
    ASSERT_TRUE (manager().presets->flush());

    auto kept = others;
    kept.addArray ({ "presets.xml", "presets_temp1f4a_4.xml", "presets_temp1f4a_6.xml", "scales.xml" });
    kept.sort (false);
    EXPECT_EQ (zt::fileNamesIn (folder).joinIntoString (" "), kept.joinIntoString (" "));
    EXPECT_EQ (namesStartingWith (folder, ".presets.xml_temp"),
               (std::vector<juce::String> { ".presets.xml_temp1f4a_7.other", ".presets.xml_temp1f4b_8.pending-000000000000002-1-1" }));
    EXPECT_EQ (zt::fileNamesIn (synced), juce::StringArray ({ "scales.xml", "scales_temp1f4a_5.xml" }));
    EXPECT_TRUE (linked.existsAsFile());

    EXPECT_TRUE (manager().saveUserScale ("Mine"));
    EXPECT_EQ (zt::fileNamesIn (synced), juce::StringArray ({ "scales.xml" }));
    EXPECT_EQ (scaleIdsIn (synced.getChildFile ("scales.xml")), "58:Old 59:Mine");
}

namespace
{
/** The helper program started by this process, which alone can wait for it to stop: killed when
    it goes. */
struct Helper
{
    explicit Helper (const juce::StringArray& arguments)
    {
        std::vector<std::string> words { ZARVEL_SHARED_FILES_HELPER };
        std::vector<char*> args;

        for (auto& a : arguments)
            words.push_back (a.toStdString());

        for (auto& w : words)
            args.push_back (w.data());

        args.push_back (nullptr);
        started = ::posix_spawn (&pid, args[0], nullptr, nullptr, args.data(), environ) == 0;
    }

    ~Helper() { kill(); }

    /** kill -9, and waits for the end. */
    void kill()
    {
        if (std::exchange (started, false))
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
        }
    }

    /** Stops it while it writes file: a temporary file of its own stands beside it then, and stays.
        Returns that file; none when it wrote nothing for a minute. */
    juce::File stopMidWrite (const juce::File& file)
    {
        const auto prefix = file.getFileNameWithoutExtension() + "_temp" + juce::String::toHexString ((juce::int64) pid) + "_";
        const auto temporary = [&] {
            const auto found = file.getParentDirectory().findChildFiles (juce::File::findFiles, false, prefix + "*");
            return found.isEmpty() ? juce::File() : found.getFirst();
        };

        const auto end = juce::Time::getMillisecondCounter() + 60000;

        while (started && juce::Time::getMillisecondCounter() < end)
        {
            // Stopped as soon as it writes, and for certain once waitpid says so: nothing of it
            // runs on. A write it ended meanwhile leaves nothing, and the next one is waited for.
            if (temporary() == juce::File())
            {
                juce::Thread::sleep (1);
                continue;
            }

            int status = 0;
            ::kill (pid, SIGSTOP);

            if (::waitpid (pid, &status, WUNTRACED) != pid || ! WIFSTOPPED (status))
                break;

            if (const auto f = temporary(); f != juce::File())
                return f;

            ::kill (pid, SIGCONT);
        }

        return {};
    }

    pid_t pid = 0;
    bool started = false;
};
} // namespace

// Another program is stopped while it writes a large library: it holds the lock, so a save here
// waits and its temporary file stays. Killed (kill -9), it leaves that file; the save, written
// now, removes it, and the library is whole.
TEST_F (SharedFiles, AKilledProgramsTemporaryFileGoesWithTheNextWriteButNotBefore)
{
    juce::MemoryOutputStream library;
    library << "<KestravaZarvel_Presets>";

    for (int p = 0; p < 1000; ++p)
        library << "<Preset name=\"Old " << p << "\"><Sequencer0><Steps>" << juce::String::repeatedString ("<Step pitch=\"60\"/>", 64)
                << "</Steps></Sequencer0></Preset>";

    library << "</KestravaZarvel_Presets>";
    writeFile (library.toString());
    build();

    Helper other ({ "churn" });
    ASSERT_TRUE (other.started);
    const auto temp = other.stopMidWrite (file());
    ASSERT_NE (temp, juce::File()) << "the other program was never caught writing";

    manager().savePreset ("Mine");
    juce::Thread::sleep (300);
    EXPECT_TRUE (temp.existsAsFile());

    // Killed, it lets go of the lock, and the save waiting here takes its leftover with its write
    // (at once: whether the file is still there just after the kill is a race).
    other.kill();
    ASSERT_TRUE (manager().presets->flush());
    EXPECT_EQ (zt::fileNamesIn (user.folder()), juce::StringArray ({ "presets.xml" }));

    const auto names = presetNamesIn (file());
    EXPECT_EQ (std::count_if (names.begin(), names.end(), [] (auto& n) { return n.startsWith ("Old "); }), 1000);
    EXPECT_EQ (std::count (names.begin(), names.end(), "Mine"), 1);
}

// Another program takes the presets file's lock for half a second at a time, a millisecond
// between: each save here reaches the file within 1.5 s, as its turn comes when the hold under way
// ends (polling for the lock, a save got in only by luck).
TEST_F (SharedFiles, ASaveReachesTheFileWhileAnotherProgramKeepsTakingTheLock)
{
    build();
    const auto path = file();
    const auto stop = user.root.getChildFile ("stop");
    juce::ChildProcess other;
    ASSERT_TRUE (other.start (juce::StringArray { ZARVEL_SHARED_FILES_HELPER, "hold", "500", "1", stop.getFullPathName() }, juce::ChildProcess::wantStdOut));

    const auto heldElsewhere = [&path] { return ! FileLock (path, 0).isLocked(); };

    bool taken = false;

    for (int i = 0; i < 1000 && ! (taken = heldElsewhere()); ++i)
        juce::Thread::sleep (10);

    ASSERT_TRUE (taken) << "the other program never took the lock";

    for (int i = 0; i < 3; ++i)
    {
        const auto name = "Busy " + juce::String (i);
        const auto start = juce::Time::getMillisecondCounterHiRes();
        manager().savePreset (name);

        while (juce::Time::getMillisecondCounterHiRes() - start < 10000)
        {
            const auto names = presetNamesIn (path);

            if (std::find (names.begin(), names.end(), name) != names.end())
                break;

            juce::Thread::sleep (2);
        }

        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1500.0) << name;
    }

    ASSERT_TRUE (stop.create().wasOk());
    const auto output = other.readAllProcessOutput();
    ASSERT_TRUE (other.waitForProcessToFinish (30000));
    EXPECT_GE (output.fromFirstOccurrenceOf ("held ", false, false).getIntValue(), 3) << output;
}

// A program that waits for the lock is stopped (Ctrl+Z in a terminal, a debugger, a frozen host):
// it holds its turn, not the lock. Once the lock stays free, the next waiter passes it. A wait that
// ends without the lock says how long it waited.
TEST_F (SharedFiles, AStoppedWaiterIsPassedOnceTheLockStaysFree)
{
    ASSERT_TRUE (user.folder().createDirectory().wasOk());
    const auto path = file();
    auto mine = std::make_unique<FileLock> (path, 1000);
    ASSERT_TRUE (mine->isLocked());

    Helper other ({ "hold", "10", "1", user.root.getChildFile ("stop").getFullPathName() });
    ASSERT_TRUE (other.started);

    // Its entry in the queue, locked while it waits.
    const auto waiting = [&] {
        for (auto& name : namesStartingWith (user.folder(), ".presets.xml.lock."))
        {
            const int f = ::open (user.folder().getChildFile (name).getFullPathName().toRawUTF8(), O_RDONLY);
            const bool held = f >= 0 && ::flock (f, LOCK_SH | LOCK_NB) != 0;

            if (f >= 0)
                ::close (f);

            if (held)
                return true;
        }

        return false;
    };

    bool queued = false;

    for (int i = 0; i < 2000 && ! (queued = waiting()); ++i)
        juce::Thread::sleep (5);

    int status = 0;
    ::kill (other.pid, SIGSTOP);
    const bool stopped = ::waitpid (other.pid, &status, WUNTRACED) == other.pid && WIFSTOPPED (status);
    mine.reset();

    if (queued && stopped)
    {
        const FileLock next (path, 1500);
        EXPECT_TRUE (next.isLocked()) << next.problem();
        const auto problem = FileLock (path, 300).problem();
        const auto prefix = "another program held the lock file " + FileLock::lockFileOf (path).getFullPathName() + " for ";
        const auto seconds = problem.fromFirstOccurrenceOf (prefix, false, false);
        EXPECT_TRUE (problem.startsWith (prefix) && seconds.endsWith (" s")) << problem;
        EXPECT_TRUE (seconds.getDoubleValue() >= 0.3 && seconds.getDoubleValue() < 1.0) << problem;
    }

    other.kill();
    ASSERT_TRUE (queued);
    ASSERT_TRUE (stopped);
}

// Another program holds the lock and never lets go while the instance closes: the close returns
// within 2 s, and the changes it could not write reach the file once the lock is free, taken there
// by the next program that changes the presets or starts.
TEST_F (SharedFiles, AClosingInstanceWaitsForAHungHolderAtMostTwoSecondsAndItsChangesComeLater)
{
    struct Case
    {
        const char* next;
        Names onDisk;
    };

    for (const auto& c : { Case { "saves", { "Mine", "Theirs" } }, Case { "starts", { "Mine" } } })
    {
        SCOPED_TRACE (c.next);
        release();
        file().deleteFile();
        build();
        const auto path = file();
        manager().savePreset ("Before");
        ASSERT_TRUE (manager().presets->flush());
        PresetStore running (path);
        running.waitUntilLoaded();

        auto held = std::make_unique<FileLock> (path, 1000);
        ASSERT_TRUE (held->isLocked());
        manager().savePreset ("Mine");
        manager().removePreset ("Before");

        const auto start = juce::Time::getMillisecondCounterHiRes();
        release();
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 2000.0);
        EXPECT_EQ (presetNamesIn (path), (Names { "Before" }));
        held.reset();

        if (juce::String (c.next) == "saves")
        {
            auto theirs = std::make_shared<juce::XmlElement> ("Preset");
            theirs->setAttribute ("name", "Theirs");
            running.apply (PresetStore::Operation::save ("Theirs", theirs));
            EXPECT_TRUE (running.flush());
        }
        else
        {
            build();
        }

        EXPECT_EQ (presetNamesIn (file()), c.onDisk);
        EXPECT_TRUE (namesStartingWith (user.folder(), ".presets.xml.pending-").empty());
    }
}

// Another program changed the library, and reading it again takes long (each piece of the read
// is slowed): whether that program lets go of the lock a second into the close, or this store
// already holds it and reads as the close begins, the close ends within 2 s, its change kept
// beside the file, and the next program to start takes it in.
TEST_F (SharedFiles, AClosingInstanceWhoseWriteComesLateStillEndsWithinTwoSeconds)
{
    struct Case
    {
        const char* what;
        bool heldElsewhere;
        int pieceMs;
    };

    for (const auto& c : { Case { "the holder lets go late", true, 25 }, Case { "the store reads as the close begins", false, 60 } })
    {
        SCOPED_TRACE (c.what);
        release();
        user.folder().deleteRecursively();

        juce::MemoryOutputStream library;
        library << "<KestravaZarvel_Presets>";

        for (int p = 0; p < 3000; ++p)
            library << "<Preset name=\"Old " << juce::String (p).paddedLeft ('0', 4) << "\"/>";

        library << "</KestravaZarvel_Presets>";
        writeFile (library.toString());

        std::atomic<bool> slow { false };
        juce::WaitableEvent reading;
        PresetStore::hooks.piece = [&slow, &reading, &c] {
            if (slow)
            {
                reading.signal();
                juce::Thread::sleep (c.pieceMs);
            }
        };

        build();
        const auto path = file();
        auto held = c.heldElsewhere ? std::make_unique<FileLock> (path, 1000) : nullptr;
        ASSERT_TRUE (held == nullptr || held->isLocked());
        changeElsewhere (path, [] (juce::XmlElement& xml) { addPresetTo (xml, "Theirs"); });
        slow = true;
        manager().savePreset ("Mine");

        std::thread letGo ([&held] {
            if (held != nullptr)
            {
                juce::Thread::sleep (1000);
                held.reset();
            }
        });

        if (! c.heldElsewhere)
        {
            ASSERT_TRUE (reading.wait (10000));
        }

        const auto start = juce::Time::getMillisecondCounterHiRes();
        release();
        const auto took = juce::Time::getMillisecondCounterHiRes() - start;
        letGo.join();
        PresetStore::hooks = {};
        EXPECT_LT (took, 2000.0);
        EXPECT_EQ (namesStartingWith (user.folder(), ".presets.xml.pending-").size(), 1u);

        build();
        const auto names = presetNamesIn (file());
        EXPECT_EQ (names.size(), 3002u);
        EXPECT_EQ (std::count (names.begin(), names.end(), "Mine"), 1);
        EXPECT_EQ (std::count (names.begin(), names.end(), "Theirs"), 1);
    }
}

// Two and then four programs change one large library at once, each for ZARVEL_STRESS_SECONDS (8
// by default), on ZARVEL_STRESS_PRESETS presets of the plug-in's own size (200 by default; 2,000
// make about 100 MB): none is told that a change failed, and the file then holds every change of
// each (its presets, none it deleted, its slots) and the library's own presets.
TEST_F (SharedFiles, TwoAndFourProgramsOnALargeLibraryLoseNothing)
{
    const auto env = [] (const char* name, const char* otherwise) { return juce::SystemStats::getEnvironmentVariable (name, otherwise); };
    const auto seconds = env ("ZARVEL_STRESS_SECONDS", "8");
    const int numPresets = env ("ZARVEL_STRESS_PRESETS", "200").getIntValue();

    {
        juce::XmlElement library (Storage::presetsRoot);
        Processor source;

        for (int r = 0; r < 4; ++r)
            zt::makeBusy (*source.manager.sequencers[(size_t) r], r, Motion::pingPong);

        for (int p = 1; p <= numPresets; ++p)
        {
            auto* preset = library.createNewChildElement ("Preset");
            preset->setAttribute ("name", "Preset " + juce::String (p).paddedLeft ('0', 4));
            source.manager.saveStateToXml (preset, true);
        }

        ASSERT_TRUE (user.folder().createDirectory().wasOk());
        ASSERT_TRUE (Storage::writeXml (library, file()));
    }

    for (const auto& tags : { juce::StringArray { "A", "B" }, juce::StringArray { "C", "D", "E", "F" } })
    {
        SCOPED_TRACE (tags.joinIntoString (","));
        juce::OwnedArray<juce::ChildProcess> programs;

        for (int i = 0; i < tags.size(); ++i)
        {
            programs.add (new juce::ChildProcess());
            ASSERT_TRUE (programs.getLast()->start (juce::StringArray { ZARVEL_SHARED_FILES_HELPER, "stress", tags[i], seconds, juce::String (i * 4), juce::String (i + 1) },
                                                    juce::ChildProcess::wantStdOut));
        }

        juce::StringArray outputs;

        for (auto* p : programs)
        {
            outputs.add (p->readAllProcessOutput());
            ASSERT_TRUE (p->waitForProcessToFinish (240000));
            EXPECT_EQ (p->getExitCode(), 0u);
        }

        const auto xml = juce::parseXML (file());
        ASSERT_NE (xml, nullptr);
        std::set<juce::String> onDisk;

        for (auto* e : xml->getChildIterator())
            onDisk.insert (e->getStringAttribute ("name"));

        for (int p = 1; p <= numPresets; ++p)
            EXPECT_EQ (onDisk.count ("Preset " + juce::String (p).paddedLeft ('0', 4)), 1u) << p;

        for (auto& out : outputs)
        {
            EXPECT_TRUE (out.contains ("lost 0\n") && out.contains ("written 1\n")) << out;
            int checked = 0, made = 0;

            for (auto& line : juce::StringArray::fromLines (out))
            {
                const auto what = line.upToFirstOccurrenceOf (" ", false, false);
                const auto rest = line.fromFirstOccurrenceOf (" ", false, false);

                made += what == "alive" || what == "gone" ? 1 : 0;

                if (what == "alive")
                    EXPECT_EQ (onDisk.count (rest), 1u) << "lost: " << rest;
                else if (what == "gone")
                    EXPECT_EQ (onDisk.count (rest), 0u) << "back: " << rest;
                else if (const auto name = rest.fromFirstOccurrenceOf (" ", false, false); what == "slot")
                    EXPECT_EQ (xml->getStringAttribute ("f-" + rest.upToFirstOccurrenceOf (" ", false, false)), name == "-" ? juce::String() : name) << line;
                else
                    continue;

                ++checked;
            }

            EXPECT_GT (checked, 10) << out;

            // For a longer run by hand: how many presets each made, and the longest wait of one.
            std::printf ("%d presets made, the longest waited %s\n", made,
                         out.fromFirstOccurrenceOf ("longest ", false, false).upToFirstOccurrenceOf ("\n", false, false).toRawUTF8());
        }
    }
}
