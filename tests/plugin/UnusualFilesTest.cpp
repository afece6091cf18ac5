// The presets and scales files when they are no plain file, or no document of theirs: a FIFO, a
// link to an endless device, a file past the size cap, another document, a second element after
// the root, a name of more entity references than are read. None is read or waited on:
// each is kept aside as "<name>.bad" as it is, and the plug-in starts with empty lists.
#include "PluginFixture.h"
#include "Storage.h"
#include "TestSupport.h"
#include "UserScales.h"
#include "Watchdog.h"
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zarvel;

namespace
{
struct SpecialFiles : zt::PluginFixture
{
    SpecialFiles()
        : PluginFixture ("presets.xml")
    {
        reset();
    }

    ~SpecialFiles() override
    {
        release();
        UserScales::getInstance().setScales ({});
    }

    /** An empty user folder and no user scales in the process. */
    void reset()
    {
        release();
        user.folder().deleteRecursively();
        ASSERT_TRUE (user.folder().createDirectory().wasOk());
        UserScales::getInstance().setScales ({});
    }

    /** Where a file was kept aside, once the presets store has written (and moved) what it had to. */
    juce::File aside (const juce::String& name) const { return file ((name + ".bad").toRawUTF8()); }

    /** What stands at the path itself, a link not followed: FIFO, link, regular file or nothing. */
    static char kindOf (const juce::File& f)
    {
        struct stat info;

        if (::lstat (f.getFullPathName().toRawUTF8(), &info) != 0)
            return '-';

        return S_ISFIFO (info.st_mode) ? 'p' : S_ISLNK (info.st_mode) ? 'l'
            : S_ISREG (info.st_mode)                                  ? 'f'
                                                                      : '?';
    }

    void expectEmptyLists()
    {
        EXPECT_EQ (manager().getNumPresets(), 0);
        EXPECT_TRUE (UserScales::getInstance().getScales().empty());
    }
};

const char* const userFiles[] = { "presets.xml", "scales.xml" };
} // namespace

TEST_F (SpecialFiles, ReadDocumentReadsRegularFilesUpToItsLimitAndSaysWhyNot)
{
    const auto dir = user.folder();
    const juce::String document = "<KestravaZarvel_Presets/>";
    const auto at = [&dir] (const char* name) { return dir.getChildFile (name).getFullPathName().toRawUTF8(); };
    ASSERT_TRUE (dir.getChildFile ("plain.xml").replaceWithText (document));
    ASSERT_TRUE (dir.getChildFile ("other.xml").replaceWithText ("<KestravaZarvel_Scales/>"));
    ASSERT_TRUE (dir.getChildFile ("two.xml").replaceWithText (document + document));
    ASSERT_TRUE (dir.getChildFile ("folder.xml").createDirectory().wasOk());
    ASSERT_EQ (::symlink ("plain.xml", at ("linked.xml")), 0);
    ASSERT_EQ (::symlink ("nowhere.xml", at ("dangling.xml")), 0);
    ASSERT_EQ (::symlink ("/dev/zero", at ("zero.xml")), 0);
    ASSERT_EQ (::mkfifo (at ("fifo.xml"), 0644), 0);

    using Error = Storage::ReadError;
    const auto size = (juce::int64) document.length();
    const struct
    {
        const char* name;
        const char* root;
        juce::int64 maxBytes;
        Error error;
    } cases[] = {
        { "plain.xml", Storage::presetsRoot, size, Error::none },
        { "plain.xml", Storage::presetsRoot, size - 1, Error::tooLarge },
        { "linked.xml", Storage::presetsRoot, size, Error::none }, // followed to its file
        { "zero.xml", "", Storage::maxFileSize, Error::notRegularFile },
        { "fifo.xml", "", Storage::maxFileSize, Error::notRegularFile },
        { "dangling.xml", "", Storage::maxFileSize, Error::noFile },
        { "missing.xml", "", Storage::maxFileSize, Error::noFile },
        { "folder.xml", "", Storage::maxFileSize, Error::noFile },
        { "other.xml", Storage::presetsRoot, Storage::maxFileSize, Error::wrongRoot },
        { "other.xml", "", Storage::maxFileSize, Error::none },
        { "two.xml", "", Storage::maxFileSize, Error::notXml },
    };

    const zt::Watchdog watchdog (10.0, "reading special files");

    for (auto& c : cases)
    {
        const auto read = Storage::readDocument (dir.getChildFile (c.name), c.root, c.maxBytes);
        EXPECT_EQ ((int) read.error, (int) c.error) << c.name << " " << c.maxBytes;
        EXPECT_EQ (read.xml != nullptr, c.error == Error::none) << c.name;
    }
}

// Building an instance waited for ever on a FIFO as scales.xml, destroying it and every save on one
// as presets.xml; /dev/zero behind a link filled the memory until the process died.
TEST_F (SpecialFiles, FifosAndLinksToDevicesAreKeptAsideUnread)
{
    for (const bool fifo : { true, false })
    {
        SCOPED_TRACE (fifo ? "FIFO" : "link to /dev/zero");
        reset();

        for (auto* name : userFiles)
        {
            const auto path = file (name).getFullPathName();
            ASSERT_EQ (fifo ? ::mkfifo (path.toRawUTF8(), 0644) : ::symlink ("/dev/zero", path.toRawUTF8()), 0);
        }

        const zt::Watchdog watchdog (10.0, "an instance beside special files");
        build();
        expectEmptyLists();

        // Moved itself: the FIFO or the link, never what a link points at.
        for (auto* name : userFiles)
            EXPECT_EQ (kindOf (aside (name)), fifo ? 'p' : 'l') << name;

        manager().savePreset ("New");
        EXPECT_TRUE (manager().savePresetsToStorage());
        EXPECT_TRUE (manager().saveUserScale ("Mine"));

        for (auto* name : userFiles)
            EXPECT_EQ (kindOf (file (name)), 'f') << name;

        release();
    }
}

// The lock files beside them as a FIFO none may write (whose opening for reading waited for ever:
// the presets thread, and with it the instance's destruction, or the message thread for scales),
// as a folder, or as links to a device or a FIFO: no lock is taken on any, and the change fails as
// when the lock stays held, saying which lock file is in the way and what it is. Nothing is lost:
// once a plain lock file can be made, the next writes take it all.
TEST_F (SpecialFiles, LockFilesThatAreNoPlainFilesFailTheChangeWithoutWaiting)
{
    const auto elsewhere = user.root.getChildFile ("fifo");
    ASSERT_EQ (::mkfifo (elsewhere.getFullPathName().toRawUTF8(), 0444), 0);

    const struct
    {
        const char* what;
        std::function<int (const char*)> make;
        const char* is;
    } cases[] = {
        { "a FIFO", [] (const char* path) { return ::mkfifo (path, 0444); }, "a FIFO" },
        { "a folder", [] (const char* path) { return ::mkdir (path, 0755); }, "a folder" },
        { "a link to /dev/zero", [] (const char* path) { return ::symlink ("/dev/zero", path); }, "a symbolic link" },
        { "a link to a FIFO", [&elsewhere] (const char* path) { return ::symlink (elsewhere.getFullPathName().toRawUTF8(), path); }, "a symbolic link" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        reset();
        const zt::Watchdog watchdog (30.0, std::string ("changes beside ") + c.what);
        const juce::StringArray locks { ".presets.xml.lock", ".scales.xml.lock" };
        const auto why = [&] (int lock) {
            return "the lock file " + user.folder().getChildFile (locks[lock]).getFullPathName() + " is " + c.is + ", not a plain file";
        };

        for (auto& name : locks)
            ASSERT_EQ (c.make (user.folder().getChildFile (name).getFullPathName().toRawUTF8()), 0) << name;

        build();
        rec->recordStores = true;
        manager().savePreset ("New");
        EXPECT_FALSE (manager().presets->flush());
        EXPECT_FALSE (manager().saveUserScale ("Mine"));
        EXPECT_EQ (manager().scales.lockProblem(), why (1));
        zt::drainMessages();
        EXPECT_EQ (zt::only (rec->take(), "stored:"), std::vector<std::string> { "stored:save New lost (" + why (0).toStdString() + ")" });
        EXPECT_FALSE (file().exists());

        for (auto& name : locks)
            ASSERT_EQ (::remove (user.folder().getChildFile (name).getFullPathName().toRawUTF8()), 0) << name;

        EXPECT_TRUE (manager().savePresetsToStorage());
        EXPECT_TRUE (manager().saveUserScalesToStorage());
        EXPECT_EQ (manager().getPresetName (0), "New");
        EXPECT_EQ (juce::parseXML (file())->getChildElement (0)->getStringAttribute ("name"), "New");
        EXPECT_EQ (juce::parseXML (file ("scales.xml"))->getChildElement (0)->getStringAttribute ("name"), "Mine");
        release();
    }
}

// Past the size cap a file is not read at all, however it starts: here a document followed by
// zeros, one byte over the cap (a sparse file).
TEST_F (SpecialFiles, FilesPastTheSizeCapAreKeptAsideUnread)
{
    writeFile ("<KestravaZarvel_Presets><Preset name=\"Big\"/></KestravaZarvel_Presets>", "presets.xml");
    writeFile ("<KestravaZarvel_Scales><Scale id=\"60\" name=\"Big\"><I>4</I></Scale></KestravaZarvel_Scales>", "scales.xml");

    for (auto* name : userFiles)
        ASSERT_EQ (::truncate (file (name).getFullPathName().toRawUTF8(), (off_t) Storage::maxFileSize + 1), 0);

    build();
    expectEmptyLists();

    for (auto* name : userFiles)
        EXPECT_EQ (aside (name).getSize(), Storage::maxFileSize + 1) << name;
}

// Documents whose content the plug-in would drop unseen and then overwrite: another document (a
// scales file as presets.xml), a second element after the root (two documents run together), and
// a name of 200,000 entity references (which the parser reads in time growing with their square).
// All are unreadable files; a root in other letter case, and comments or instructions after the
// root, are read.
TEST_F (SpecialFiles, OtherDocumentsAndSecondRootsAreKeptAside)
{
    const juce::String presets = "<KestravaZarvel_Presets f-0=\"A\"><Preset name=\"A\"/></KestravaZarvel_Presets>";
    const juce::String scales = "<KestravaZarvel_Scales><Scale id=\"60\" name=\"S\"><I>4</I></Scale></KestravaZarvel_Scales>";
    const auto references = juce::String::repeatedString ("&amp;", 200000);

    const struct
    {
        const char* what;
        juce::String presets, scales;
        bool read;
    } cases[] = {
        { "white space, comments and instructions after the root", presets + "\r\n<!-- mine -->\r\n<?note x?>\r\n", scales + "\n<!-- mine -->\n", true },
        { "roots in other letter case", presets.replace ("Zarvel_Presets", "ZARVEL_PRESETS"), scales.replace ("Zarvel_Scales", "zarvel_scales"), true },
        { "each the other's document", scales, presets, false },
        { "another root", "<Whatever><Preset name=\"A\"/></Whatever>", "<Whatever><Scale id=\"60\" name=\"S\"/></Whatever>", false },
        { "a second document after the root", presets + presets.replace ("\"A\"", "\"B\""), scales + scales.replace ("60", "61"), false },
        { "a second element after the root", presets + "<Preset name=\"B\"/>", scales + "<Scale id=\"61\" name=\"T\"/>", false },
        { "a name of 200,000 entity references", presets.replace ("name=\"A\"", "name=\"" + references + "\""),
          scales.replace ("name=\"S\"", "name=\"" + references + "\""), false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        reset();
        writeFile (c.presets, "presets.xml");
        writeFile (c.scales, "scales.xml");
        build();

        if (c.read)
        {
            EXPECT_EQ (manager().getPresetName (0), "A");
            EXPECT_EQ (UserScales::getInstance().getScales().size(), 1u);
            continue;
        }

        expectEmptyLists();
        EXPECT_EQ (aside ("presets.xml").loadFileAsString(), c.presets);
        EXPECT_EQ (aside ("scales.xml").loadFileAsString(), c.scales);
        EXPECT_NE (Storage::readXml (file ("presets.xml"), Storage::presetsRoot), nullptr) << "a new presets file";
    }
}
