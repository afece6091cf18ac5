#include "FileWriteFaults.h"
#include "PluginFixture.h"
#include "Storage.h"
#include "UserScales.h"
#include <gtest/gtest.h>

using namespace zarvel;

// The presets and scales files as programs share them: another program (a host beside the
// Standalone, a second host) changes them between this instance's changes, or at the same time.
// Nothing either one stores is lost and no user-scale id is given twice.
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
};
} // namespace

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
