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
