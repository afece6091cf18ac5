// Names of any length and script, by every way a name comes in: what the plug-in writes, it reads
// back whole at the next start. The reader's check (Xml::nestingDepth) limits what the entity
// references of an attribute value cost; a name longer than names are kept, or written a
// reference per character, would have the next start refuse the whole file.
#include "PluginFixture.h"
#include "PresetFile.h"
#include "ScalesStore.h"
#include "Storage.h"
#include "Xml.h"
#include <gtest/gtest.h>
#include <functional>

using namespace zarvel;

namespace
{
juce::String repeated (const char* utf8, int times)
{
    return juce::String::repeatedString (juce::String (juce::CharPointer_UTF8 (utf8)), times);
}

const auto chinese = [] (int n) { return repeated ("\xe4\xb8\xad", n); }; // U+4E2D
const auto cyrillic = [] (int n) { return repeated ("\xd0\x96", n); }; // U+0416
const auto emoji = [] (int n) { return repeated ("\xf0\x9f\x98\x80", n); }; // U+1F600

struct LongNames : zt::PluginFixture
{
    LongNames()
        : PluginFixture ("presets.xml", true)
    {}

    std::vector<juce::String> presetNames()
    {
        std::vector<juce::String> result;

        for (int i = 0; i < manager().getNumPresets(); ++i)
            result.push_back (manager().getPresetName (i));

        std::sort (result.begin(), result.end());
        return result;
    }

    /** The user scales as a new process reads them from the file. */
    std::vector<juce::String> scaleNamesOnDisk()
    {
        UserScales::getInstance().setScales ({});
        ScalesStore fresh (user.folder().getChildFile ("scales.xml"));
        fresh.refresh();

        std::vector<juce::String> result;

        for (auto& s : UserScales::getInstance().getScales())
            result.push_back (s.name);

        return result;
    }

    /** Files of the user folder kept aside as unreadable. */
    juce::StringArray keptAside() const
    {
        juce::StringArray result;

        for (auto& f : user.folder().findChildFiles (juce::File::findFiles, false, "*.bad*"))
            result.add (f.getFileName());

        return result;
    }

    juce::File presetFile (const juce::String& text) const
    {
        const auto f = user.root.getChildFile ("exchange").getChildFile ("long.kzp");
        f.getParentDirectory().createDirectory();
        f.replaceWithText (text);
        return f;
    }
};

std::vector<juce::String> sorted (std::vector<juce::String> names)
{
    std::sort (names.begin(), names.end());
    return names;
}
} // namespace

// Each way a name comes in, with the names that make today's file unreadable at the next start
// when written a reference per character beyond ASCII: after a restart, the presets, the slot,
// the project's loaded preset and the scales are there, under their names cut to the longest a
// new name may be (a name read from a file is kept whole up to Xml::maxReadNameLength when it
// costs the reader nothing much).
TEST_F (LongNames, EveryPresetAndScaleIsThereAfterARestart)
{
    using Names = std::vector<juce::String>;
    const auto cut = [] (const juce::String& name) { return Xml::fittedName (name); };

    struct Case
    {
        const char* route;
        std::function<void (LongNames&)> make;

        // After the restart.
        Names presets, scales;
        juce::String slot0, loaded;
    };

    Names many, manyCut;

    for (int i = 0; i < 20; ++i)
    {
        many.push_back (juce::String (i) + cyrillic (1999));
        manyCut.push_back (cut (many.back()));
    }

    const auto marks = repeated ("&\"<>\t", 2400);
    const auto ampersands = juce::String::repeatedString ("&", 2000);
    const auto otherProgramsFile = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<KestravaZarvel_Presets f-0=\"" + cyrillic (9000) + "\">"
        + "<Preset name=\"" + cyrillic (9000) + "\"/><Preset name=\"" + cyrillic (2000) + "\"/><Preset name=\""
        + juce::String::repeatedString ("&amp;", 2000) + "\"/></KestravaZarvel_Presets>";

    const Case cases[] = {
        { "saved through the manager: Chinese", [] (LongNames& t) { t.manager().savePreset (chinese (8200)); }, { cut (chinese (8200)) }, {}, {}, cut (chinese (8200)) },
        { "saved through the manager: Cyrillic", [] (LongNames& t) { t.manager().savePreset (cyrillic (9000)); }, { cut (cyrillic (9000)) }, {}, {}, cut (cyrillic (9000)) },
        { "saved through the manager: markup and tabs, references whatever the writer",
          [marks] (LongNames& t) { t.manager().savePreset (marks); },
          { cut (marks) },
          {},
          {},
          cut (marks) },
        { "saved through the manager: beyond the basic plane", [] (LongNames& t) { t.manager().savePreset (emoji (8000)); }, { cut (emoji (8000)) }, {}, {}, cut (emoji (8000)) },
        { "a fast-preset slot's preset",
          [] (LongNames& t) {
              t.manager().savePreset (cyrillic (6500));
              t.manager().setAssignedFastPresetForPreset (0, 0); // its row, as the presets panel gives it
          },
          { cut (cyrillic (6500)) },
          {},
          cut (cyrillic (6500)),
          cut (cyrillic (6500)) },
        { "several long names",
          [many] (LongNames& t) {
              for (auto& n : many)
                  t.manager().savePreset (n);
          },
          manyCut,
          {},
          {},
          manyCut.back() },
        { "an imported preset file",
          [] (LongNames& t) {
              const auto file = t.presetFile ("<KestravaZarvel_Preset v=\"3.1.1\"><Preset name=\"" + cyrillic (9400) + "\"/></KestravaZarvel_Preset>");
              EXPECT_EQ (PresetFile::importFiles (t.manager(), { file }).size(), 1);
          },
          { cut (cyrillic (9400)) },
          {},
          {},
          {} },
        { "a scale name", [] (LongNames& t) { EXPECT_TRUE (t.manager().saveUserScale (cyrillic (9000))); }, {}, { cut (cyrillic (9000)) }, {}, {} },
        { "names read from a file another program wrote, in presets and a slot",
          [otherProgramsFile] (LongNames& t) {
              t.release();
              t.writeFile (otherProgramsFile);
              t.build();
              t.manager().savePreset (cyrillic (2000)); // saved over under its whole name
              t.manager().savePreset ("Other");
          },
          { cut (cyrillic (9000)), cyrillic (2000), cut (ampersands), "Other" },
          {},
          cut (cyrillic (9000)),
          "Other" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.route);
        release();
        user.folder().deleteRecursively();
        UserScales::getInstance().setScales ({});
        build();

        c.make (*this);

        juce::MemoryBlock state;
        processor->getStateInformation (state);

        // A restart: the instance goes (writing what it has), and a new one reads the files.
        release();
        build();
        processor->setStateInformation (state.getData(), (int) state.getSize());
        zt::drainMessages();

        manager().presets->flush(); // a file found unreadable is kept aside by the first write
        EXPECT_EQ (keptAside(), juce::StringArray());
        EXPECT_EQ (manager().getNumPresets(), (int) c.presets.size());
        EXPECT_EQ (presetNames(), sorted (c.presets));
        EXPECT_EQ (manager().loadedPreset, c.loaded) << "the plug-in state names the preset it loaded";
        EXPECT_EQ (scaleNamesOnDisk(), c.scales);

        const juce::ScopedLock sl (manager().presets->lock);
        EXPECT_EQ (manager().presets->fastPresetNames[0], c.slot0);
    }
}

// The shared writer writes characters beyond ASCII as they are, and everything else as JUCE's
// writer does: the file reads back to the same document.
TEST (XmlFiles, WriteCharactersBeyondAsciiAsTheyAreAndReadBackTheSame)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("raw-characters");
    const auto file = folder.getChildFile ("names.xml");
    folder.createDirectory();

    const juce::String values[] = {
        cyrillic (3) + " " + chinese (2) + " " + emoji (2),
        juce::CharPointer_UTF8 ("\xc2\x80\xc3\xbf & \" < > ' \t\r\n\x01 \xef\xbf\xbd"),
        "&#1046; &amp; &#x416; & # ; &#; &#12345678901;", // text that looks like references stays text
        juce::String::repeatedString ("a", 100) + cyrillic (100), // wrapped after
    };

    juce::XmlElement document ("Root");

    for (int i = 0; i < (int) std::size (values); ++i)
    {
        document.setAttribute ("v" + juce::String (i), values[i]);
        document.createNewChildElement ("Text")->addTextElement (values[i].removeCharacters ("\r\n")); // JUCE's parser reads line ends in text its own way
    }

    ASSERT_TRUE (Storage::writeXml (document, file));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto text = bytes.toString();
    EXPECT_TRUE (text.contains (cyrillic (3) + " " + chinese (2) + " " + emoji (2))) << text;
    EXPECT_FALSE (text.replace ("&amp;#1046;", {}).contains ("&#1046;"));
    EXPECT_TRUE (text.contains ("&#1;") && text.contains ("&#9;")) << "a control character stays a reference";
    EXPECT_TRUE (text.contains ("&amp;#1046;"));

    const auto read = Storage::readXml (file);
    ASSERT_NE (read, nullptr);
    EXPECT_TRUE (read->isEquivalentTo (&document, false));

    // Lines wrap where JUCE's writer wraps them: only the references differ.
    juce::MemoryOutputStream juces;
    document.writeTo (juces);
    EXPECT_EQ (juce::StringArray::fromLines (text).size(), juce::StringArray::fromLines (juces.toString()).size());

    folder.deleteRecursively();
}

// The writer counts what the reader's check counts of each value it writes: a document the reader
// would refuse is not written (the old file stays), and '>' in a value costs nothing.
TEST (XmlFiles, TheWriterWritesNothingTheReaderWouldRefuse)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("refused");
    const auto file = folder.getChildFile ("values.xml");
    folder.createDirectory();
    ASSERT_TRUE (file.replaceWithText ("<Root old=\"1\"/>"));

    const auto written = [&file] (const juce::String& value) {
        juce::XmlElement root ("Root");
        root.setAttribute ("v", value);
        return Storage::writeXml (root, file);
    };

    EXPECT_FALSE (written (juce::String::repeatedString ("\"", 12000)));
    EXPECT_EQ (file.loadFileAsString(), "<Root old=\"1\"/>");

    const auto marks = juce::String::repeatedString (">", 12000);
    EXPECT_TRUE (written (marks));
    EXPECT_TRUE (file.loadFileAsString().contains (marks));
    const auto read = Storage::readXml (file);
    ASSERT_NE (read, nullptr);
    EXPECT_EQ (read->getStringAttribute ("v"), marks);

    folder.deleteRecursively();
}

TEST (PresetNames, CountingOnNeverGoesPastTheLongestName)
{
    const auto longest = cyrillic (Xml::maxNameLength);
    EXPECT_EQ (Xml::fittedName (longest + "x"), longest);

    std::set<juce::String> seen;
    auto name = cyrillic (Xml::maxNameLength - 1) + "9";

    for (int i = 0; i < 200; ++i)
    {
        name = PresetFile::nextName (name);
        EXPECT_LE (name.length(), Xml::maxNameLength) << name;
        EXPECT_TRUE (seen.insert (name).second) << "each step gives a name not seen before: " << name;
    }

    EXPECT_EQ (PresetFile::nextName (longest), cyrillic (Xml::maxNameLength - 2) + "_2");
}

// Values read from outside that cost the reader's check nothing as read (in single quotes, or '>')
// but are written again: a root attribute of the presets file the plug-in does not know, and the
// names and values of changes another program kept aside, and a preset of the file that a write
// does not copy as its text (one an older writer wrote). After a save and a restart, the file
// reads, with every preset; a value too costly to write whole keeps its first 256 characters, and
// a kept-aside save whose name is not its preset's is refused.
TEST_F (LongNames, ValuesFromOutsideAreWrittenSoThatTheFileReadsAgain)
{
    using Names = std::vector<juce::String>;
    const auto quotes = juce::String::repeatedString ("\"", 12000), marks = juce::String::repeatedString (">", 12000);
    const auto pending = [] (const juce::String& changes) { return "<KestravaZarvel_PendingChanges>" + changes + "</KestravaZarvel_PendingChanges>"; };

    struct Case
    {
        const char* what;
        juce::String presets, keptAside;
        Names names;
        juce::String note;
        juce::String quoted = "Added"; // the preset whose note of quotes is kept cut
    };

    const Case cases[] = {
        { "a root attribute of markup", "<KestravaZarvel_Presets note=\"" + marks + "\"><Preset name=\"Kept\"/></KestravaZarvel_Presets>", {}, { "Kept", "Mine" }, marks },
        { "a root attribute of quotes", "<KestravaZarvel_Presets note='" + quotes + "'><Preset name=\"Kept\"/></KestravaZarvel_Presets>", {}, { "Kept", "Mine" }, Xml::fittedName (quotes) },
        { "a kept-aside save named in quotes",
          "<KestravaZarvel_Presets/>",
          pending ("<Change kind='save' name='" + quotes + "'><Preset name='" + quotes + "'/></Change>"),
          { Xml::fittedName (quotes), "Mine" },
          {} },
        { "a kept-aside add with a value of quotes",
          "<KestravaZarvel_Presets/>",
          pending ("<Change kind='add' name='Added'><Preset name='Added' note='" + quotes + "'/></Change>"),
          { "Added", "Mine" },
          {} },
        { "a preset's value of quotes, the preset written anew (its name an older writer's reference)",
          "<KestravaZarvel_Presets><Preset name=\"&#1041;\" note='" + quotes + "'/></KestravaZarvel_Presets>",
          {},
          { "Mine", juce::CharPointer_UTF8 ("\xd0\x91") },
          {},
          juce::CharPointer_UTF8 ("\xd0\x91") },
        { "a kept-aside save under another name than its preset's",
          "<KestravaZarvel_Presets><Preset name=\"A\"/></KestravaZarvel_Presets>",
          pending ("<Change kind='save' name='A'><Preset name='Z'/></Change>"),
          { "A", "Mine" },
          {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        release();
        user.folder().deleteRecursively();
        writeFile (c.presets);

        if (c.keptAside.isNotEmpty())
            writeFile (c.keptAside, ".presets.xml.pending-000000000000001-1-1");

        build();
        manager().savePreset ("Mine");
        ASSERT_TRUE (manager().presets->flush());
        release();

        build();
        manager().presets->flush();
        EXPECT_EQ (keptAside(), juce::StringArray());
        EXPECT_EQ (presetNames(), c.names);

        const auto xml = Storage::readXml (file());
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->getStringAttribute ("note") == c.note) << xml->getStringAttribute ("note").length();

        if (const auto* added = xml->getChildByAttribute ("name", c.quoted))
        {
            EXPECT_TRUE (added->getStringAttribute ("note") == Xml::fittedName (quotes)) << added->getStringAttribute ("note").length();
        }
    }
}

// What a name read from a file may cost (Xml::referenceCost) is what the reader's check counts for
// it once Storage::writeXml has written it: not a byte less, or a kept name could be refused.
TEST (XmlFiles, AValuesCostIsWhatTheCheckCountsOfItAsWritten)
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("cost.xml");
    const juce::String values[] = {
        repeated ("&\"<>", 50),
        juce::CharPointer_UTF8 ("a\xd0\x96\xe4\xb8\xad\xf0\x9f\x98\x80&b`^\x7f\x01\t\r\n\x1f c&"),
        cyrillic (500) + "&" + chinese (500) + "<" + emoji (500) + "\"",
        "no references at all",
        // No characters: surrogates, which stay references.
        juce::String::repeatedString (juce::String::charToString (0xd800) + "a" + juce::String::charToString (0xdfff), 20),
    };

    for (auto& value : values)
    {
        juce::XmlElement root ("r");
        root.setAttribute ("v", value);
        ASSERT_TRUE (Storage::writeXml (root, file));

        const auto text = file.loadFileAsString();
        const auto cost = Xml::referenceCost (value);
        EXPECT_GE (Xml::nestingDepth (text.toRawUTF8(), { Xml::maxDepth, cost, 0 }), 0) << value;

        if (cost > 0)
        {
            EXPECT_LT (Xml::nestingDepth (text.toRawUTF8(), { Xml::maxDepth, cost - 1, 0 }), 0) << value;
        }
    }

    file.deleteFile();
}
