// Preset files without any dialog: export and re-import, the renaming of clashes, the versions
// read, and hostile files (values out of range, huge, a name with folder parts) loading safely.
#include "Invariants.h"
#include "PluginFixture.h"
#include "PresetFile.h"
#include "Storage.h"
#include "Watchdog.h"
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zarvel;

namespace
{
struct PresetFiles : zt::PluginFixture
{
    PresetFiles()
        : PluginFixture ("presets.xml")
    {
        build();
    }

    juce::File outside (const juce::String& name) const { return user.root.getChildFile ("exchange").getChildFile (name); }

    std::vector<juce::String> names()
    {
        std::vector<juce::String> result;
        for (int i = 0; i < manager().getNumPresets(); ++i)
            result.push_back (manager().getPresetName (i));
        return result;
    }

    /** A preset file with this text as its whole content. */
    juce::File writePresetFile (const juce::String& name, const juce::String& text) const
    {
        auto f = outside (name);
        f.getParentDirectory().createDirectory();
        f.replaceWithText (text);
        return f;
    }

    static juce::String fileText (const juce::String& presetName, const juce::String& version = "3.1.1",
                                  const juce::String& root = "KestravaZarvel_Preset", const juce::String& tag = "Preset")
    {
        return "<?xml version=\"1.0\"?><" + root + (version.isEmpty() ? juce::String() : " v=\"" + version + "\"") + "><" + tag
            + " name=\"" + presetName + "\" allMode=\"0\" selectedRiff=\"1\"/></" + root + ">";
    }
};
} // namespace

TEST_F (PresetFiles, ExportWritesTheRootVersionAndTheWholePresetAndReimportsAsACopy)
{
    riff (2).setStepsCount (12);
    manager().savePreset ("Bass");
    const auto file = outside ("Bass.kzp");

    ASSERT_TRUE (PresetFile::exportPreset (manager(), "Bass", file));

    auto document = juce::parseXML (file);
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getTagName(), "KestravaZarvel_Preset");
    EXPECT_EQ (document->getStringAttribute ("v"), "3.1.1");
    ASSERT_EQ (document->getNumChildElements(), 1);

    {
        const juce::ScopedLock sl (manager().presets->lock);
        EXPECT_TRUE (document->getChildElement (0)->isEquivalentTo (manager().presets->findPreset ("Bass"), false));
    }

    EXPECT_TRUE (file.loadFileAsString().contains ("\r\n"));

    // Back in, it clashes with itself and comes in as a copy that loads the same riffs.
    EXPECT_EQ (PresetFile::importFiles (manager(), { file }), juce::StringArray ("Bass_2"));
    EXPECT_EQ (names(), (std::vector<juce::String> { "Bass", "Bass_2" }));
    riff (2).setStepsCount (16);
    manager().loadPreset ("Bass_2");
    EXPECT_EQ (riff (2).getStepsCount(), 12);

    // The presets file holds the import too, sorted.
    auto stored = juce::parseXML (PluginFixture::file());
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getChildElement (1)->getStringAttribute ("name"), "Bass_2");

    // A preset that is gone, or no preset name, writes nothing.
    EXPECT_FALSE (PresetFile::exportPreset (manager(), "Gone", outside ("Gone.kzp")));
    EXPECT_FALSE (PresetFile::exportPreset (manager(), "", outside ("Empty.kzp")));
    EXPECT_FALSE (outside ("Gone.kzp").exists());
}

TEST_F (PresetFiles, ClashesAreRenamedByTheirTrailingNumber)
{
    const struct
    {
        std::vector<const char*> existing;
        const char* imported;
        const char* expected;
    } cases[] = {
        { { "Bass" }, "Bass", "Bass_2" },
        { { "Bass", "Bass_2" }, "Bass", "Bass_3" },
        { { "Lead 9" }, "Lead 9", "Lead 10" },
        { { "Take 09" }, "Take 09", "Take 010" },
        { { "Mix-2" }, "Mix-2", "Mix-1" },
        { { "Mix-1" }, "Mix-1", "Mix0" },
        { { "" }, "", "_2" },
        { { "Keys" }, "Pads", "Pads" },
        // Digit runs far beyond any integer count up as text, without overflowing.
        { { "X99999999999999999999" }, "X99999999999999999999", "X100000000000000000000" },
        { { "N2147483647" }, "N2147483647", "N2147483648" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.imported);
        PresetsDocument document;

        for (auto* n : c.existing)
        {
            auto preset = std::make_shared<juce::XmlElement> ("Preset");
            preset->setAttribute ("name", n);
            document.apply (PresetsDocument::Operation::save (n, preset));
        }

        EXPECT_EQ (document.freeName (c.imported), c.expected);
    }
}

TEST_F (PresetFiles, TwoFilesOfOneNameAndTheVersionsRead)
{
    manager().savePreset ("Keys");

    const struct
    {
        juce::String text;
        bool read;
    } files[] = {
        { fileText ("Keys"), true },
        { fileText ("Keys"), true }, // after the first: the next free name
        { fileText ("V4", "4.0"), true },
        { fileText ("V32", "3.2"), true },
        { fileText ("Old", "3.1.0"), false },
        { fileText ("Ten", "10.0"), true }, // numbers, not text
        { fileText ("TenZero", "10.0.0"), true },
        { fileText ("Padded", "03.01.02"), true },
        { fileText ("Older", "2.99.99"), false },
        { fileText ("Long", "3.1.0.9"), false },
        { fileText ("Huge", "3.99999999999999999999"), true },
        { fileText ("Word", "3.x"), false },
        { fileText ("Gap", "3..1"), false },
        { fileText ("Spaced", " 3.2"), false },
        { fileText ("Trailing", "3.2."), false },
        { fileText ("None", ""), false },
        { fileText ("Case", "3.1.1", "kestravazarvel_preset"), false },
        { fileText ("Caps", "3.1.1", "KestravaZarvel_Preset", "PRESET"), true },
        { "<KestravaZarvel_Preset v=\"3.1.1\"><Other name=\"x\"/></KestravaZarvel_Preset>", false },
        { "not xml at all", false },
    };

    juce::Array<juce::File> chosen;
    for (int i = 0; i < (int) std::size (files); ++i)
        chosen.add (writePresetFile ("f" + juce::String (i) + ".kzp", files[i].text));
    chosen.add (outside ("missing.kzp"));

    const auto imported = PresetFile::importFiles (manager(), chosen);
    EXPECT_EQ (imported, juce::StringArray ({ "Keys_2", "Keys_3", "V4", "V32", "Ten", "TenZero", "Padded", "Huge", "Caps" }));

    for (int i = 0; i < (int) std::size (files); ++i)
        EXPECT_EQ (PresetFile::readPreset (chosen[i]) != nullptr, files[i].read) << i;

    // The capitalised preset tag is kept; imported presets hold no slot and load nothing.
    const juce::ScopedLock sl (manager().presets->lock);
    EXPECT_EQ (manager().presets->findPreset ("Caps")->getTagName(), "PRESET");
    EXPECT_EQ (manager().presets->slotOf ("Keys_2"), -1);
    EXPECT_EQ (manager().loadedPreset, "Keys");
}

// A preset without a name gets one by the clash rule, so it can be loaded and given a slot; a
// UTF-16 file is read as the presets and scales files are; files not read are listed.
TEST_F (PresetFiles, NamelessAndUtf16FilesAreImportedAndRefusedOnesListed)
{
    const auto nameless = writePresetFile ("nameless.kzp", fileText (""));
    const auto alsoNameless = writePresetFile ("also.kzp", "<KestravaZarvel_Preset v=\"3.1.1\"><Preset/></KestravaZarvel_Preset>");
    const auto old = writePresetFile ("old.kzp", fileText ("Old", "3.1.0"));
    auto wide = outside ("wide.kzp");
    ASSERT_TRUE (wide.replaceWithText (fileText ("Wide"), true, true, "\n"));
    auto wideBigEndian = outside ("wide-be.kzp");
    {
        juce::MemoryOutputStream bytes;
        bytes.writeByte ((char) 0xfe);
        bytes.writeByte ((char) 0xff);
        for (auto c : fileText ("WideBE"))
            bytes.writeShortBigEndian ((short) c);
        ASSERT_TRUE (wideBigEndian.replaceWithData (bytes.getData(), bytes.getDataSize()));
    }

    juce::Array<juce::File> refused;
    EXPECT_EQ (PresetFile::importFiles (manager(), { nameless, alsoNameless, old, wide, wideBigEndian }, &refused),
               juce::StringArray ({ "Imported", "Imported_2", "Wide", "WideBE" }));
    EXPECT_EQ (refused, juce::Array<juce::File> ({ old }));

    manager().setAssignedFastPresetForPreset (manager().presets->indexOfPreset ("Imported"), 3);
    manager().loadPreset ("Imported");
    EXPECT_EQ (manager().loadedFastPreset.load(), 3);
    EXPECT_EQ (manager().loadedPreset, "Imported");
}

TEST_F (PresetFiles, HostileFilesLoadSafelyAndInRange)
{
    // Values far outside their ranges, in a preset named to climb out of a folder.
    const juce::String riffText = "<Sequencer0 steps-count=\"9999\" quantization=\"-7\" shuffle=\"1e300\" motion=\"42\""
                                  " octave-state=\"200\" infinity-times=\"-1\" sequencer-Active=\"1\">"
                                  "<Range start=\"90\" end=\"-3\"/><Scale key=\"99\" type=\"60000\"/></Sequencer0>";
    const auto hostile = writePresetFile ("hostile.kzp", "<KestravaZarvel_Preset v=\"3.1.1\"><Preset name=\"../../etc/passwd\" selectedRiff=\"77\" allMode=\"5\">" + riffText + "</Preset></KestravaZarvel_Preset>");

    // Over the size limit, however valid: not read.
    auto huge = fileText ("Huge");
    huge = huge.replace ("/>", " pad=\"" + juce::String::repeatedString ("x", (int) PresetFile::maxFileSize) + "\"/>");
    const auto big = writePresetFile ("big.kzp", huge);

    EXPECT_EQ (PresetFile::importFiles (manager(), { big, hostile }), juce::StringArray ("../../etc/passwd"));

    manager().loadPreset ("../../etc/passwd");
    zt::drainMessages();
    const auto bad = zt::modelViolations (*processor);
    EXPECT_TRUE (bad.empty()) << bad.text();
    EXPECT_LE (riff (0).getStepsCount(), 64);
    EXPECT_LE (riff (0).getOctaveState(), 4);
    EXPECT_EQ (manager().selectedRiff.load(), 0);

    // The stored element is the in-range one: a plain reload of the presets file is safe too.
    {
        const juce::ScopedLock sl (manager().presets->lock);
        auto* stored = manager().presets->findPreset ("../../etc/passwd");
        ASSERT_NE (stored, nullptr);
        EXPECT_FALSE (stored->hasAttribute ("selectedRiff"));
        EXPECT_EQ (stored->getChildByName ("Sequencer0")->getIntAttribute ("steps-count"), 64);
    }

    // Proposed as a file name, it has no folder parts.
    for (auto* name : { "../../etc/passwd", "..", "a\\b", "/", "" })
    {
        const auto proposed = PresetFile::fileNameFor (name);
        EXPECT_FALSE (proposed.containsAnyOf ("/\\")) << name;
        EXPECT_FALSE (proposed.startsWith (".")) << name;
        EXPECT_TRUE (proposed.isNotEmpty());
        EXPECT_EQ (user.root.getChildFile (proposed).getParentDirectory(), user.root) << name;
    }
}

// A FIFO among the chosen files once held the import for ever, waiting for a writer. Neither it
// nor /dev/zero behind a link is read: both are listed as refused, the others imported.
TEST_F (PresetFiles, FifosAndEndlessDevicesAreRefusedUnread)
{
    const auto good = writePresetFile ("good.kzp", fileText ("Good"));
    const auto fifo = outside ("fifo.kzp"), zero = outside ("zero.kzp");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0644), 0);
    ASSERT_EQ (::symlink ("/dev/zero", zero.getFullPathName().toRawUTF8()), 0);

    juce::Array<juce::File> refused;
    {
        const zt::Watchdog watchdog (10.0, "importing a FIFO and /dev/zero");
        EXPECT_EQ (PresetFile::importFiles (manager(), { fifo, zero, good }, &refused), juce::StringArray ("Good"));
    }

    EXPECT_EQ (refused, juce::Array<juce::File> ({ fifo, zero }));
}

TEST_F (PresetFiles, AFailedExportSaysSoAndKeepsTheOldFile)
{
    manager().savePreset ("Bass");

    // A folder where the file should go, and a file where a folder should be.
    const auto folder = outside ("Folder.kzp");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    EXPECT_FALSE (PresetFile::exportPreset (manager(), "Bass", folder));

    const auto blocker = writePresetFile ("blocker", "x");
    EXPECT_FALSE (PresetFile::exportPreset (manager(), "Bass", blocker.getChildFile ("Bass.kzp")));
    EXPECT_EQ (blocker.loadFileAsString(), "x");
}
