// The editor as a picture, at its default and collapsed sizes. scripts/screenshot.sh runs this with
// ZARVEL_SCREENSHOT_DIR set to keep the pictures (docs/editor.png and docs/editor-collapsed.png).
#include "Colours.h"
#include "EditorFixture.h"

using namespace zt;

TEST_F (EditorFixture, ScreenshotAtDefaultAndCollapsedSizes)
{
    open();
    const auto folder = juce::SystemStats::getEnvironmentVariable ("ZARVEL_SCREENSHOT_DIR", {});

    struct Shot
    {
        int width, height;
        const char* file;
    };

    for (auto shot : { Shot { 1024, 768, "editor.png" }, Shot { 820, 615, "editor-collapsed.png" } })
    {
        editor->setSize (shot.width, shot.height);
        settle();
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        ASSERT_EQ (image.getWidth(), shot.width);
        ASSERT_EQ (image.getHeight(), shot.height);
        EXPECT_TRUE (pixelIs (image, shot.width / 2, 2, zarvel::Colours::editorBackground));

        if (folder.isEmpty())
            continue;

        const auto file = juce::File (folder).getChildFile (shot.file);
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }
}

// The dark tabs: one behind the selected riff's button, clear of its neighbours' names, and one
// carrying the MIDI export handle, at both sizes with each riff selected. With
// ZARVEL_SCREENSHOT_DIR set, each picture is kept as riff<n>-<width>x<height>.png.
TEST_F (EditorFixture, TheSelectedRiffsTabLiesBehindItsButtonOnly)
{
    open();
    const auto folder = juce::SystemStats::getEnvironmentVariable ("ZARVEL_SCREENSHOT_DIR", {});
    const auto tab = zarvel::Colours::controlBackground;

    for (auto [width, height] : { std::pair { 1024, 768 }, std::pair { 820, 615 } })
    {
        editor->setSize (width, height);

        for (int selected = 0; selected < 4; ++selected)
        {
            SCOPED_TRACE (juce::String (width) + " x " + juce::String (height) + ", R" + juce::String (selected + 1));
            manager().setSelectedRiff ((u8) selected);
            settle();
            const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);

            if (folder.isNotEmpty())
            {
                const auto file = juce::File (folder).getChildFile ("riff" + juce::String (selected + 1) + "-" + juce::String (width) + "x" + juce::String (height) + ".png");
                file.deleteFile();
                juce::FileOutputStream out (file);
                ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
                ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
            }

            auto& panel = *editor->controlPanel;
            std::vector<juce::Rectangle<int>> buttons;

            for (auto& b : panel.riffButtons)
                buttons.push_back (b->getBounds() + panel.getPosition());

            buttons.push_back (panel.allButton->getBounds() + panel.getPosition());

            // The tab fills the selected button around its name...
            const auto own = buttons[(size_t) selected];
            EXPECT_EQ (dominantOpaqueColour (image, own), tab);

            for (int side : { -1, 1 })
            {
                const auto beside = own.withSizeKeepingCentre (own.getWidth() / 5, own.getHeight() / 4).translated (side * 2 * own.getWidth() / 5, 0);
                EXPECT_EQ (dominantOpaqueColour (image, beside), tab) << "side " << side;
            }

            // ...and never reaches where a neighbour writes its name.
            for (int n : { selected - 1, selected + 1 })
                if (n >= 0)
                {
                    const auto b = buttons[(size_t) n];
                    EXPECT_EQ (countPixels (image, b.withSizeKeepingCentre (b.getWidth() / 2, b.getHeight() / 3), tab, 2), 0) << "neighbour " << n;
                }

            // The export handle sits on its tab, which hangs from the bottom bar's top edge.
            auto& bar = *editor->bottomPanel;
            const auto handle = bar.midiExportButton->getBounds().getIntersection (bar.getLocalBounds()) + bar.getPosition();
            const auto margin = handle.withWidth (handle.getWidth() / 5).withSizeKeepingCentre (handle.getWidth() / 5, 4);
            EXPECT_EQ (dominantOpaqueColour (image, margin.withX (handle.getX() + 1)), tab);
            EXPECT_EQ (dominantOpaqueColour (image, margin.withRightX (handle.getRight() - 1)), tab);
            EXPECT_TRUE (pixelIs (image, handle.getCentreX(), bar.getY(), tab, 2));
        }
    }
}
