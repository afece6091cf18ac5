#include "Invariants.h"
#include "TestSupport.h"
#include "Storage.h"
#include <gtest/gtest.h>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zarvel;

// The presets and scales files when the disk misbehaves: unreadable, cut short, a folder in their
// place, a folder that takes no writes, a disk that fills up. The plug-in must start, keep the
// user's old bytes, and never report a file as saved that is not wholly on disk.
namespace
{
juce::MemoryBlock bytesOf (const juce::File& f)
{
    juce::MemoryBlock data;
    f.loadFileAsData (data);
    return data;
}

void setMode (const juce::File& f, mode_t mode)
{
    ::chmod (f.getFullPathName().toRawUTF8(), mode);
}

/** Caps the size of files this process writes, as a full disk would, for as long as it lives. */
struct ScopedFileSizeLimit
{
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        ::getrlimit (RLIMIT_FSIZE, &previous);
        auto limited = previous;
        limited.rlim_cur = bytes;
        applied = ::setrlimit (RLIMIT_FSIZE, &limited) == 0;
    }

    ~ScopedFileSizeLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
    bool applied = false;
};

/** While it lives, no file can be opened: every descriptor below a lowered limit is taken, as in
    a host that has used them all up. */
struct ScopedNoFreeDescriptors
{
    ScopedNoFreeDescriptors()
    {
        ::getrlimit (RLIMIT_NOFILE, &previous);
        auto limited = previous;
        limited.rlim_cur = std::min<rlim_t> (previous.rlim_cur, 256);
        ::setrlimit (RLIMIT_NOFILE, &limited);

        for (int fd; (fd = ::open ("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            taken.push_back (fd);

        applied = errno == EMFILE;
    }

    ~ScopedNoFreeDescriptors()
    {
        for (auto fd : taken)
            ::close (fd);

        ::setrlimit (RLIMIT_NOFILE, &previous);
    }

    rlimit previous {};
    std::vector<int> taken;
    bool applied = false;
};

struct FileFaults : ::testing::Test
{
    FileFaults() { UserScales::getInstance().setScales ({}); }

    ~FileFaults() override
    {
        // Whatever a test locked, the folder must go away with it.
        setMode (dir, 0755);
        for (const auto& f : dir.findChildFiles (juce::File::findFilesAndDirectories, false))
            setMode (f, 0755);

        zt::drainMessages();
        UserScales::getInstance().setScales ({});
    }

    static bool isRoot() { return ::geteuid() == 0; }

    /** What a first instance leaves behind: a preset "Keep" and a user scale "Mine". */
    void writeUserFiles()
    {
        Processor first;
        first.manager.sequencers[0]->setPitchForAllSteps (62);
        first.manager.savePreset ("Keep");
        first.manager.saveUserScale ("Mine");
        ASSERT_TRUE (first.manager.presets->flush());
        zt::drainMessages();
        ASSERT_TRUE (presetsFile.existsAsFile());
        ASSERT_TRUE (scalesFile.existsAsFile());
    }

    /** A new instance reading the folder: it starts, and its model holds once the presets file is
        read (and a new one written in place of one it could not read). */
    std::unique_ptr<Processor> start()
    {
        auto p = std::make_unique<Processor>();
        p->manager.presets->waitUntilLoaded();
        p->manager.presets->flush();
        const auto bad = zt::modelViolations (*p);
        EXPECT_TRUE (bad.empty()) << bad.text();
        return p;
    }

    zt::ScopedUserFolder user;
    juce::File dir = user.folder();
    juce::File presetsFile = dir.getChildFile ("presets.xml");
    juce::File scalesFile = dir.getChildFile ("scales.xml");
};
}

TEST_F (FileFaults, TheUserFolderFollowsXdgConfigHome)
{
    EXPECT_EQ (Storage::storage(), dir);
}

TEST_F (FileFaults, FilesCutShortAreKeptAsideAndWrittenAfresh)
{
    writeUserFiles();
    const auto presets = bytesOf (presetsFile), scales = bytesOf (scalesFile);
    presetsFile.replaceWithData (presets.getData(), presets.getSize() / 2);
    scalesFile.replaceWithData (scales.getData(), scales.getSize() / 2);
    const auto cutPresets = bytesOf (presetsFile), cutScales = bytesOf (scalesFile);

    const auto p = start();
    auto& m = p->manager;

    // The presets file could not be read: the user's bytes are aside, a new document in its place.
    EXPECT_EQ (bytesOf (dir.getChildFile ("presets.xml.bad")), cutPresets);
    EXPECT_EQ (bytesOf (dir.getChildFile ("scales.xml.bad")), cutScales);
    EXPECT_EQ (m.getNumPresets(), 0);
    EXPECT_NE (juce::parseXML (presetsFile), nullptr);

    // The table keeps what the process held; the next change writes a whole new file.
    EXPECT_EQ (UserScales::getInstance().getScales().size(), 1u);
    m.saveUserScale ("Again");
    EXPECT_TRUE (m.saveUserScalesToStorage());
    const auto reread = juce::parseXML (scalesFile);
    ASSERT_NE (reread, nullptr);
    EXPECT_EQ (reread->getNumChildElements(), 2);
    EXPECT_EQ (bytesOf (dir.getChildFile ("scales.xml.bad")), cutScales);
}

TEST_F (FileFaults, FoldersInPlaceOfTheFilesStayAndNoSaveClaimsSuccess)
{
    ASSERT_TRUE (presetsFile.getChildFile ("inside.txt").create().wasOk());
    ASSERT_TRUE (scalesFile.getChildFile ("inside.txt").create().wasOk());

    const auto p = start();
    auto& m = p->manager;

    // Presets still work in memory for as long as the instance lives.
    m.savePreset ("Only in memory");
    EXPECT_EQ (m.getNumPresets(), 1);
    m.saveUserScale ("Only in memory");
    EXPECT_EQ (UserScales::getInstance().getScales().size(), 1u);

    EXPECT_FALSE (m.savePresetsToStorage());
    EXPECT_FALSE (m.saveUserScalesToStorage());
    EXPECT_FALSE (m.exportToMidiFile (presetsFile));
    EXPECT_TRUE (presetsFile.getChildFile ("inside.txt").existsAsFile());
    EXPECT_TRUE (scalesFile.getChildFile ("inside.txt").existsAsFile());
}

TEST_F (FileFaults, AFolderThatCannotBeMadeSavesNothingAndSaysSo)
{
    // A file where the plug-in's folder should be: nothing can be created in it, even by root.
    ASSERT_TRUE (dir.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (dir.replaceWithText ("not a folder"));

    const auto p = start();
    auto& m = p->manager;
    m.savePreset ("A");
    EXPECT_EQ (m.getNumPresets(), 1);

    EXPECT_FALSE (m.savePresetsToStorage());
    EXPECT_FALSE (m.saveUserScalesToStorage());
    EXPECT_FALSE (m.exportToMidiFile (dir.getChildFile ("riff.mid")));
    EXPECT_EQ (dir.loadFileAsString(), "not a folder");
}

TEST_F (FileFaults, AFullDiskKeepsTheOldFilesAndNoSaveClaimsSuccess)
{
    writeUserFiles();
    const auto midiFile = dir.getChildFile ("riff.mid");
    ASSERT_TRUE (midiFile.replaceWithText ("the user's old export"));
    const auto presets = bytesOf (presetsFile), scales = bytesOf (scalesFile), midi = bytesOf (midiFile);

    const auto p = start();
    auto& m = p->manager;
    m.sequencers[0]->setPitchForAllSteps (64);

    {
        // Every file we write stops at 64 bytes, as on a disk that filled up.
        const ScopedFileSizeLimit full (64);
        ASSERT_TRUE (full.applied);

        m.savePreset ("More");
        EXPECT_FALSE (m.savePresetsToStorage());
        EXPECT_FALSE (m.saveUserScalesToStorage());
        EXPECT_FALSE (m.exportToMidiFile (midiFile));
    }

    EXPECT_EQ (bytesOf (presetsFile), presets);
    EXPECT_EQ (bytesOf (scalesFile), scales);
    EXPECT_EQ (bytesOf (midiFile), midi);
    EXPECT_EQ (dir.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false).size(), 3) << "a temporary file was left behind";

    // Nothing was lost in memory: with room again the next save writes everything.
    EXPECT_TRUE (m.savePresetsToStorage());
    const auto reread = juce::parseXML (presetsFile);
    ASSERT_NE (reread, nullptr);
    EXPECT_EQ (reread->getNumChildElements(), 2);
    EXPECT_TRUE (m.exportToMidiFile (midiFile));
    EXPECT_NE (bytesOf (midiFile), midi);
}

// A file that cannot be opened only because the process has no descriptor left says nothing of the
// file: it is neither kept aside nor written over, and the next change reads it and keeps it all.
TEST_F (FileFaults, NoFreeDescriptorMakesNoFileUnreadable)
{
    writeUserFiles();
    const auto presets = bytesOf (presetsFile), scales = bytesOf (scalesFile);
    UserScales::getInstance().setScales ({});
    ScalesStore scalesStore (scalesFile);
    std::unique_ptr<PresetStore> store;

    {
        const ScopedNoFreeDescriptors none;
        ASSERT_TRUE (none.applied);
        store = std::make_unique<PresetStore> (presetsFile);
        store->waitUntilLoaded();
        EXPECT_FALSE (scalesStore.refresh());
    }

    EXPECT_EQ (bytesOf (presetsFile), presets);
    EXPECT_EQ (bytesOf (scalesFile), scales);
    EXPECT_EQ (dir.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false).size(), 2) << "a file was kept aside";

    auto preset = std::make_shared<juce::XmlElement> ("Preset");
    preset->setAttribute ("name", "New");
    store->apply (PresetStore::Operation::save ("New", preset));
    EXPECT_TRUE (store->flush());
    store.reset();
    const auto reread = juce::parseXML (presetsFile);
    ASSERT_NE (reread, nullptr);
    EXPECT_EQ (reread->getNumChildElements(), 2);

    EXPECT_TRUE (scalesStore.add ("Next", { 0 }).second);
    const auto scalesRead = juce::parseXML (scalesFile);
    ASSERT_NE (scalesRead, nullptr);
    EXPECT_EQ (scalesRead->getNumChildElements(), 2);
}

TEST_F (FileFaults, UnreadableFilesAreKeptAside)
{
    if (isRoot())
        GTEST_SKIP() << "root reads files whatever their permissions";

    writeUserFiles();
    const auto presets = bytesOf (presetsFile), scales = bytesOf (scalesFile);
    setMode (presetsFile, 0);
    setMode (scalesFile, 0);

    const auto p = start();
    auto& m = p->manager;
    EXPECT_EQ (m.getNumPresets(), 0);
    EXPECT_TRUE (m.savePresetsToStorage());
    EXPECT_TRUE (m.saveUserScalesToStorage());

    const auto presetsAside = dir.getChildFile ("presets.xml.bad"), scalesAside = dir.getChildFile ("scales.xml.bad");
    setMode (presetsAside, 0644);
    setMode (scalesAside, 0644);
    EXPECT_EQ (bytesOf (presetsAside), presets);
    EXPECT_EQ (bytesOf (scalesAside), scales);
}

TEST_F (FileFaults, AReadOnlyFolderKeepsTheOldFilesAndNoSaveClaimsSuccess)
{
    if (isRoot())
        GTEST_SKIP() << "root writes into read-only folders";

    writeUserFiles();
    const auto presets = bytesOf (presetsFile), scales = bytesOf (scalesFile);
    const auto midiFile = dir.getChildFile ("riff.mid");

    // Readable files in a folder that takes no writes.
    {
        setMode (dir, 0555);
        const auto p = start();
        auto& m = p->manager;
        EXPECT_EQ (m.getNumPresets(), 1);

        m.savePreset ("More");
        EXPECT_FALSE (m.savePresetsToStorage());
        EXPECT_FALSE (m.saveUserScalesToStorage());
        EXPECT_FALSE (m.exportToMidiFile (midiFile));
        setMode (dir, 0755);
    }

    EXPECT_EQ (bytesOf (presetsFile), presets);
    EXPECT_EQ (bytesOf (scalesFile), scales);
    EXPECT_FALSE (midiFile.exists());

    // Unreadable files that cannot be moved aside either: never overwritten.
    {
        setMode (presetsFile, 0);
        setMode (scalesFile, 0);
        setMode (dir, 0555);
        const auto p = start();
        auto& m = p->manager;
        EXPECT_FALSE (m.savePresetsToStorage());
        EXPECT_FALSE (m.saveUserScalesToStorage());
        setMode (dir, 0755);

        // Once the folder takes writes again, the user's file goes aside before the new one is written.
        EXPECT_TRUE (m.savePresetsToStorage());
    }

    setMode (presetsFile, 0644);
    setMode (scalesFile, 0644);
    const auto presetsAside = dir.getChildFile ("presets.xml.bad");
    setMode (presetsAside, 0644);
    EXPECT_EQ (bytesOf (presetsAside), presets);
    EXPECT_EQ (bytesOf (scalesFile), scales);
}
