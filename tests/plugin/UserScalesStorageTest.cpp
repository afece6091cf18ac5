/*
 * Tests the user scale table: saving the selected riff's sounding pitch classes as a new scale,
 * removing scales, loading the scales file and writing it back. The fixture points the plugin at
 * "scales.xml" and empties the process-wide UserScales table before and after each test, so no
 * test sees another's scales. table() and tableOnDisk() turn the in-memory table and the file into
 * the same "id:name:classes" text, so the two can be compared directly. Each recorder's take() is
 * called once before the action under test, so the later checks see only what that action posted.
 */
#include "FileWriteFaults.h"
#include "PluginFixture.h"
#include "Recorders.h"
#include "UserScales.h"
#include <gtest/gtest.h>

using namespace zarvel;

namespace
{
using E = std::vector<std::string>;
using zt::only;

// Builds an initialized step at the given pitch; with sounding false the step keeps its pitch but
// stays inactive, and the first test shows that such a step adds no class.
Step stepOf (int pitch, bool sounding = true)
{
    Step s;
    s.initialized = 1;
    s.active = sounding ? 1 : 0;
    s.pitch = pitch;
    return s;
}

// A std::set iterates in ascending order, so {7,0,3} prints as "0,3,7"; an empty set gives an
// empty string.
std::string classes (const std::set<u8>& notes)
{
    std::string s;
    for (auto c : notes)
        s += (s.empty() ? "" : ",") + std::to_string (c);
    return s;
}

/** The process-wide table as "id:name:classes" entries in table order. */
std::string table()
{
    std::string s;
    // Entries stay in the order getScales() returns them, not sorted by id, which the loading
    // cases rely on (for example "60:A:0 58:B:0").
    for (auto& t : UserScales::getInstance().getScales())
        s += (s.empty() ? "" : " ") + std::to_string (t.id) + ":" + t.name.toStdString() + ":" + classes (t.notes);
    return s;
}

struct UserScalesStorage : zt::PluginFixture
{
    UserScalesStorage()
        : PluginFixture ("scales.xml")
    {
        // The table belongs to the process, not to the fixture, so it is cleared here; otherwise
        // scales from an earlier test would shift the ids this test expects.
        UserScales::getInstance().setScales ({});
    }

    ~UserScalesStorage() override
    {
        release();
        // Cleared again so the next test starts from an empty table.
        UserScales::getInstance().setScales ({});
    }

    /** The scales file read back in the same form as table(). */
    std::string tableOnDisk() const
    {
        // A file that does not parse gives "<unreadable>", so the comparison fails with a readable
        // value and the test goes on.
        auto xml = juce::parseXML (file());
        if (xml == nullptr)
            return "<unreadable>";

        std::string s;
        // Every child of the root is read whatever its tag, and each child's children give the
        // class texts as they stand, so this shows the ids and classes exactly as written.
        for (auto* scale : xml->getChildIterator())
        {
            std::string notes;
            for (auto* i : scale->getChildIterator())
                notes += (notes.empty() ? "" : ",") + i->getAllSubText().toStdString();

            s += (s.empty() ? "" : " ") + scale->getStringAttribute ("id").toStdString() + ":"
                + scale->getStringAttribute ("name").toStdString() + ":" + notes;
        }
        return s;
    }
};
}

// Worked example: key 2 and steps 0, 1 and 4 sounding inside the range give 62-2, 65-2 and 69-2,
// that is classes 0, 3 and 7; step 2 is silent, step 5 lies outside the range, and riff 0's 61 is
// ignored because only the selected riff is read.
TEST_F (UserScalesStorage, SavesTheSelectedRiffsSoundingClassesAboveItsKey)
{
    build();
    manager().setSelectedRiff (1);
    manager().setAllMode (true); // only the selected riff counts, also in all mode
    auto& r = riff (1);
    r.setKey (2);
    r.setStep (0, stepOf (62));
    r.setStep (1, stepOf (65));
    r.setStep (2, stepOf (64, false)); // silent
    r.setStep (4, stepOf (69));
    r.setStep (5, stepOf (63)); // outside the range
    r.setRange ({ 0, 4 });
    riff (0).setStep (0, stepOf (61));
    zt::RiffRecorder riffRec (r);
    riffRec.take();
    rec->take();

    manager().saveUserScale ("Mine");

    // The first user id is 58; the selected riff switches to the new scale and riff 0 keeps the
    // default type.
    EXPECT_EQ (table(), "58:Mine:0,3,7");
    EXPECT_EQ (r.getScale().getTypeId(), 58);
    EXPECT_EQ (classes (r.getScale().getNotes()), "0,3,7");
    EXPECT_EQ (riff (0).getScale().getTypeId(), Scale::defaultTypeId);
    // Filtered to its scale events, the saving riff reports exactly one change, to type 58.
    EXPECT_EQ (only (riffRec.take(), "scaleType"), (E { "scaleType:58" }));
    // The manager posts exactly one "userScales" notification for the save.
    EXPECT_EQ (rec->take(), (E { "userScales" }));

    // The file: declaration, root, one "Scale" with "id" then "name" and one "I" per class, CR LF lines.
    const auto text = file().loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    // Once every CR LF pair is removed, no lone CR or LF may remain, so each line break in the
    // file is CR LF.
    EXPECT_FALSE (text.replace ("\r\n", "").containsAnyOf ("\r\n")) << "every line ends with CR LF";
    auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "KestravaZarvel_Scales");
    EXPECT_EQ (xml->getNumAttributes(), 0);
    auto* scale = xml->getChildElement (0);
    ASSERT_NE (scale, nullptr);
    EXPECT_EQ (scale->getTagName(), "Scale");
    // The attribute order is checked as well: "id" comes before "name".
    EXPECT_EQ (scale->getAttributeName (0), "id");
    EXPECT_EQ (scale->getAttributeName (1), "name");
    EXPECT_EQ (tableOnDisk(), "58:Mine:0,3,7");

    // A riff without notes gives the key alone; an empty name does nothing.
    riff (2).erase();
    // With its steps erased the riff has no sounding notes, so "Root" holds only the key class 0,
    // and the save with an empty name adds no entry.
    manager().setSelectedRiff (2);
    manager().saveUserScale ("Root");
    manager().saveUserScale ("");
    EXPECT_EQ (table(), "58:Mine:0,3,7 59:Root:0");
    EXPECT_EQ (tableOnDisk(), table());
    // Only one "userScales" notification for the two calls, since the empty name posts nothing.
    EXPECT_EQ (only (rec->take(), "userScales"), (E { "userScales" }));
}

TEST_F (UserScalesStorage, NewIdsAfterRemoval)
{
    build();
    manager().saveUserScale ("a");
    EXPECT_EQ (riff (0).getScale().getTypeId(), 58);
    manager().removeUserScale (58);
    manager().saveUserScale ("b");
    // Once the table is empty, the next id starts from 58 again instead of going on at 59.
    EXPECT_EQ (riff (0).getScale().getTypeId(), 58) << "an empty table starts at 58 again";
    manager().saveUserScale ("c");
    EXPECT_EQ (riff (0).getScale().getTypeId(), 59);
    // Saving the same name again creates a second entry with a new id.
    manager().saveUserScale ("c");
    EXPECT_EQ (table(), "58:b:0 59:c:0 60:c:0") << "a name may repeat, the id may not";
}

// Riffs 1 and 3 use the removed scale 58 and fall back to type 1, while riff 0 (on 59) and riff 2
// (on built-in type 7) keep their types.
TEST_F (UserScalesStorage, RemovalPutsItsRiffsOnChromatic)
{
    UserScales::addUserScale ("A", { 0, 2 }, 58);
    UserScales::addUserScale ("B", { 0, 5 }, 59);
    build();
    riff (0).getScale().setType (59);
    riff (1).getScale().setType (58);
    riff (2).getScale().setType (7);
    riff (3).getScale().setType (58);

    std::vector<std::unique_ptr<zt::RiffRecorder>> recorders;
    for (int i = 0; i < 4; ++i)
        recorders.push_back (std::make_unique<zt::RiffRecorder> (riff (i)));
    for (auto& r : recorders)
        r->take();
    rec->take();

    manager().removeUserScale (58);

    EXPECT_EQ (table(), "59:B:0,5");
    EXPECT_EQ (tableOnDisk(), "59:B:0,5");
    const u16 types[] { 59, 1, 7, 1 };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (riff (i).getScale().getTypeId(), types[i]) << i;
        // Each riff posts exactly one scale-type notification, including riffs 0 and 2 whose type
        // stays the same.
        EXPECT_EQ (only (recorders[(size_t) i]->take(), "scaleType").size(), 1u) << "every riff looks its type up again: " << i;
    }
    EXPECT_EQ (rec->take(), (E { "userScales" }));

    // An id no scale has: the same steps, and the file is written all the same.
    ASSERT_TRUE (file().deleteFile());
    manager().removeUserScale (99);
    EXPECT_EQ (table(), "59:B:0,5");
    EXPECT_EQ (tableOnDisk(), "59:B:0,5");
    EXPECT_EQ (rec->take(), (E { "userScales" }));
    for (auto& r : recorders)
        EXPECT_EQ (only (r->take(), "scaleType").size(), 1u);
}

TEST_F (UserScalesStorage, LoadingKeepsIdsUniqueAndClassesInRange)
{
    // Each case writes a file body, builds a plugin that loads it, then checks the table and the
    // id the next new scale gets. For example, in "an entry without an id leaves the later ids
    // alone", 58 and 59 belong to later entries, so "a" gets 60 and the next id is 61.
    const struct
    {
        const char* name;
        const char* body;
        const char* expected;
        u16 next;
    } cases[] {
        { "duplicate classes collapse", R"(<Scale id="58" name="Four"><I>0</I><I>4</I><I>4</I><I>7</I></Scale>)", "58:Four:0,4,7", 59 },
        { "the last entry decides the next id", R"(<Scale id="60" name="A"/><Scale id="58" name="B"/>)", "60:A:0 58:B:0", 59 },
        { "a taken next id gives the largest + 1", R"(<Scale id="59" name="A"/><Scale id="58" name="B"/>)", "59:A:0 58:B:0", 60 },
        { "duplicate ids", R"(<Scale id="60" name="A"/><Scale id="60" name="B"/>)", "60:A:0 61:B:0", 62 },
        { "ids below 58 or unreadable",
          R"(<Scale id="5" name="a"/><Scale id="60" name="b"/><Scale name="c"/><Scale id="abc" name="d"/><Scale id="57" name="e"/><Scale id="-3" name="f"/>)",
          "58:a:0 60:b:0 61:c:0 62:d:0 63:e:0 64:f:0", 65 },
        { "ids never wrap", R"(<Scale id="65535" name="top"/><Scale name="next"/>)", "65535:top:0 58:next:0", 59 },
        // A fresh id is never one a later entry keeps.
        { "an entry without an id leaves the later ids alone",
          R"(<Scale name="a"/><Scale id="58" name="b"/><Scale id="59" name="c"/>)", "60:a:0 58:b:0 59:c:0", 61 },
        { "an invalid id leaves the later ids alone", R"(<Scale id="7" name="a"/><Scale id="58" name="b"/>)", "59:a:0 58:b:0", 60 },
        { "a duplicate id leaves the later ids alone",
          R"(<Scale id="60" name="a"/><Scale id="60" name="b"/><Scale id="61" name="c"/>)", "60:a:0 62:b:0 61:c:0", 63 },
        { "classes outside 0..11 are dropped, text without a number is 0",
          R"(<Scale id="58" name="odd"><I>12</I><I>-1</I><I>300</I><I>x</I><I> 7 </I><I>4</I></Scale>)", "58:odd:0,4,7", 59 },
        { "the key class stays", R"(<Scale id="58" name="k"><I>3</I></Scale>)", "58:k:0,3", 59 },
    };

    // The table is emptied and the file written before build() so that each load starts from
    // nothing.
    for (const auto& c : cases)
    {
        UserScales::getInstance().setScales ({});
        writeFile (juce::String ("<KestravaZarvel_Scales>") + c.body + "</KestravaZarvel_Scales>");
        build();
        EXPECT_EQ (table(), c.expected) << c.name;
        // With 0 passed as the id the table picks one itself, so the returned value is the id the
        // next new scale receives.
        EXPECT_EQ (UserScales::addUserScale ("new", {}, 0), c.next) << c.name;
        rec.reset();
        // Releasing the recorder and the processor lets the next build() create a new processor
        // that loads the file again.
        processor.reset();
    }

    // Any tags inside the root are read.
    UserScales::getInstance().setScales ({});
    // The root's child tags are not checked: "Foo" is read as a scale and "Bar" as a class, giving
    // 2 next to the key class 0.
    writeFile (R"(<KestravaZarvel_Scales><Foo id="70" name="F"><Bar>2</Bar></Foo></KestravaZarvel_Scales>)");
    build();
    EXPECT_EQ (table(), "70:F:0,2");

    // No file leaves the table as it is, and writes nothing.
    rec.reset();
    processor.reset();
    // With the file gone, the load keeps the table from the case above and does not create a new
    // file.
    ASSERT_TRUE (file().deleteFile());
    build();
    EXPECT_EQ (table(), "70:F:0,2");
    EXPECT_FALSE (file().exists());
}

TEST_F (UserScalesStorage, SavedStateKeepsItsScaleWhenAnEntryBeforeItHasNoId)
{
    // A state saved with scale 58 plays the scale that was 58 when it was saved, whatever comes
    // before it in the file.
    writeFile (R"(<KestravaZarvel_Scales><Scale name="Loose"><I>1</I></Scale>)"
               R"(<Scale id="58" name="Kept"><I>3</I><I>7</I></Scale></KestravaZarvel_Scales>)");
    build();

    juce::XmlElement state (Processor::stateTag);
    state.createNewChildElement ("Sequencer0")->createNewChildElement ("Scale")->setAttribute ("type", 57);
    manager().loadStateFromXml (&state, false);

    // "Kept" keeps id 58 and the entry without an id takes another one, so the riff plays the key
    // class 0 with 3 and 7.
    EXPECT_EQ (riff (0).getScale().getTypeId(), 58);
    EXPECT_EQ (classes (riff (0).getScale().getNotes()), "0,3,7");
}

TEST_F (UserScalesStorage, UnparseableFileIsKeptAside)
{
    UserScales::addUserScale ("Held", { 0, 1 }, 58);
    writeFile ("<KestravaZarvel_Scales><Scale id=\"60\"");
    build();

    // The table from before the load stays, and the file that failed to parse is copied unchanged
    // to "scales.xml.bad".
    EXPECT_EQ (table(), "58:Held:0,1");
    EXPECT_EQ (file ("scales.xml.bad").loadFileAsString(), "<KestravaZarvel_Scales><Scale id=\"60\"");

    // The next save writes "scales.xml" from the table and leaves the ".bad" copy as it was.
    manager().saveUserScale ("Next");
    EXPECT_EQ (tableOnDisk(), "58:Held:0,1 59:Next:0");
    EXPECT_EQ (file ("scales.xml.bad").loadFileAsString(), "<KestravaZarvel_Scales><Scale id=\"60\"");
}

TEST_F (UserScalesStorage, FailedWriteKeepsThePreviousFile)
{
    build();
    manager().saveUserScale ("One");
    const auto before = file().loadFileAsString();

    {
        // The limit is the size of the current file, so any longer file cannot be written until
        // this scope ends.
        zt::ScopedFileSizeLimit full ((rlim_t) before.length());
        EXPECT_FALSE (manager().saveUserScale ("Two"));
        EXPECT_FALSE (manager().saveUserScalesToStorage());
        EXPECT_FALSE (manager().removeUserScale (99));
        // The failed writes still leave "Two" in the table, so a later successful write includes
        // it.
        EXPECT_EQ (table(), "58:One:0 59:Two:0") << "kept for a later save";
    }

    EXPECT_EQ (file().loadFileAsString(), before);
    // Only the two expected files remain in the user folder, and the old "scales.xml" is
    // unchanged.
    EXPECT_EQ (zt::fileNamesIn (user.folder()), juce::StringArray ({ "presets.xml", "scales.xml" }));

    // With the limit lifted, removing an id that no scale has still writes the whole table.
    EXPECT_TRUE (manager().removeUserScale (99));
    EXPECT_EQ (tableOnDisk(), "58:One:0 59:Two:0");
}

// More entries without ids than there are ids: the start takes one pass over the file (it once
// took minutes), the entries fill the id space and the rest are dropped.
TEST_F (UserScalesStorage, AFileOfMoreScalesThanIdsLoadsInOnePass)
{
    constexpr int entries = 70000;
    writeFile ("<KestravaZarvel_Scales>" + juce::String::repeatedString ("<Scale name=\"s\"><I>3</I></Scale>", entries)
               + "</KestravaZarvel_Scales>");
    build();

    const auto scales = UserScales::getInstance().getScales();
    // Ids run from 58 to 0xffff, which gives 0x10000 - 58 = 65478 entries; the other 4522 entries
    // in the file are dropped.
    ASSERT_EQ ((int) scales.size(), 0x10000 - Global::firstUserScaleId);
    std::set<u16> ids;
    for (auto& s : scales)
        ids.insert (s.id);
    EXPECT_EQ (ids.size(), scales.size());
    EXPECT_EQ (*ids.begin(), Global::firstUserScaleId);
    EXPECT_EQ (scales.back().id, 0xffff);
    // The last entry kept has id 0xffff and the file's class 3 together with the key class 0.
    EXPECT_EQ (scales.back().notes, (std::set<u8> { 0, 3 }));
}

TEST_F (UserScalesStorage, AnotherInstanceReloadsTheTableWithoutTakingScalesFromRunningRiffs)
{
    build();
    auto& r = riff (0);
    r.setStep (0, stepOf (60));
    r.setStep (1, stepOf (63));
    r.setStep (2, stepOf (67));
    manager().saveUserScale ("Mine");
    ASSERT_EQ (r.getScale().getTypeId(), 58);

    // The same file: the table is read again, not doubled, and the riff keeps its scale.
    auto second = std::make_unique<Processor>();
    EXPECT_EQ (table(), "58:Mine:0,3,7");
    EXPECT_EQ (r.getScale().getTypeId(), 58);

    // The file changed behind this instance's back: the next instance reads the new one, and the
    // running riff still plays the classes it chose.
    second.reset();
    writeFile (R"(<KestravaZarvel_Scales><Scale id="58" name="Other"><I>0</I><I>1</I></Scale></KestravaZarvel_Scales>)");
    auto third = std::make_unique<Processor>();
    EXPECT_EQ (table(), "58:Other:0,1");
    EXPECT_EQ (r.getScale().getTypeId(), 58);
    EXPECT_EQ (classes (r.getScale().getNotes()), "0,3,7");
    // The riff still holds its own copy of the classes {0,3,7}, so 62 (class 2) is moved to 63.
    EXPECT_EQ (r.getScale().fitPitch (62, 0, 127, true), 63); // {0, 1} would give 61

    // Its removal by the other instance leaves this riff's scale alone, as does a later refresh here.
    third->manager.removeUserScale (58);
    // Removing an id that no scale has makes this instance refresh, and the table it reads is
    // empty, yet the riff's classes stay the same.
    manager().removeUserScale (99);
    EXPECT_EQ (table(), "");
    EXPECT_EQ (classes (r.getScale().getNotes()), "0,3,7");
    third.reset();
    // Delivers the messages that are still waiting before the fixture tears down.
    zt::drainMessages();
}
