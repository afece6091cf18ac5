#include <juce_core/juce_core.h>
#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <string>

namespace
{
/** The built LV2 bundle as lilv describes it to a host, read on its own. */
struct Lv2Bundle
{
    Lv2Bundle()
    {
        const auto folder = juce::File (ZARVEL_LV2_BUNDLE).getFullPathName() + "/";
        auto* bundle = lilv_new_file_uri (world, nullptr, folder.toRawUTF8());
        lilv_world_load_bundle (world, bundle);
        lilv_node_free (bundle);

        auto* uri = lilv_new_uri (world, ZARVEL_LV2_URI);
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
        lilv_node_free (uri);
    }

    ~Lv2Bundle() { lilv_world_free (world); }

    /** The node's text (a URI as an absolute URI: a relative one in the file comes back resolved
        against the bundle's folder), and frees the node. */
    static std::string take (LilvNode* node)
    {
        if (node == nullptr)
            return "(none)";

        std::string text = lilv_node_is_uri (node) ? lilv_node_as_uri (node) : lilv_node_as_string (node);
        lilv_node_free (node);
        return text;
    }

    /** The plug-in's first value of the property. */
    std::string value (const char* property)
    {
        auto* predicate = lilv_new_uri (world, property);
        auto* values = lilv_plugin_get_value (plugin, predicate);
        lilv_node_free (predicate);
        auto text = values != nullptr && lilv_nodes_size (values) > 0 ? take (lilv_node_duplicate (lilv_nodes_get_first (values))) : take (nullptr);
        lilv_nodes_free (values);
        return text;
    }

    LilvWorld* world = lilv_world_new();
    const LilvPlugin* plugin = nullptr;
};
} // namespace

TEST (Lv2Description, NamesTheMakerWithItsWebsiteAndEmail)
{
    Lv2Bundle lv2;
    ASSERT_NE (lv2.plugin, nullptr);

    EXPECT_EQ (Lv2Bundle::take (lilv_plugin_get_author_name (lv2.plugin)), "Kestrava");
    EXPECT_EQ (Lv2Bundle::take (lilv_plugin_get_author_homepage (lv2.plugin)), "https://kestrava.example/zarvel");
    EXPECT_EQ (Lv2Bundle::take (lilv_plugin_get_author_email (lv2.plugin)), "mailto:zarvel@kestrava.example");
}

// Hosts show it in their plug-in browsers. (JUCE's VST3 form carries no description: its hosting
// gives the name as the descriptive name.)
TEST (Lv2Description, SaysWhatThePluginDoes)
{
    Lv2Bundle lv2;
    ASSERT_NE (lv2.plugin, nullptr);

    const auto description = lv2.value ("http://usefulinc.com/ns/doap#description");
    EXPECT_EQ (description, ZARVEL_DESCRIPTION);
    EXPECT_NE (description, Lv2Bundle::take (lilv_plugin_get_name (lv2.plugin)));
}
