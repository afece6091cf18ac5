#include "FileWriteFaults.h"
#include "PluginFixture.h"
#include "Storage.h"
#include "UserScales.h"
#include <gtest/gtest.h>

using namespace zarvel;

// The presets and scales files as programs share them.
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

std::string scaleIdsIn (const juce::File& file)
{
    std::string s;

    if (auto xml = juce::parseXML (file))
        for (auto* scale : xml->getChildIterator())
            s += (s.empty() ? "" : " ") + scale->getStringAttribute ("id").toStdString() + ":" + scale->getStringAttribute ("name").toStdString();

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
