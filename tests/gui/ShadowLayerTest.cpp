// The panels' drop shadows: the faster blur draws exactly what JUCE's drop shadow draws.
#include "GuiSupport.h"
#include "ShadowLayer.h"

using namespace zarvel;

namespace
{
struct ShadowCase
{
    const char* name;
    juce::Rectangle<float> shape;
    float corner; // < 0: an ellipse
    int radius;
    juce::Point<int> offset;
    juce::Rectangle<int> clip;
};

// Renders the same path and shadow on a 200 x 120 image with an opaque background, through either
// ShadowLayer::drawForPath or JUCE's DropShadow::drawForPath, so that the two images differ only
// where the shadows differ.
juce::Image drawn (const ShadowCase& c, bool ours)
{
    juce::Path path;

    if (c.corner < 0.0f)
        path.addEllipse (c.shape);
    else
        path.addRoundedRectangle (c.shape, c.corner);

    const juce::DropShadow shadow (juce::Colours::black.withAlpha ((juce::uint8) 0x66), c.radius, c.offset);

    return zt::render (200, 120, [&] (juce::Graphics& g) {
        g.fillAll (juce::Colour (0xff2a3040));
        // The clip is set before either shadow is drawn, so both are compared under the same clip.
        g.reduceClipRegion (c.clip);

        if (ours)
            ShadowLayer::drawForPath (shadow, g, path);
        else
            shadow.drawForPath (g, path);
    });
}
} // namespace

TEST (ShadowLayer, DrawsJucesDropShadowPixelForPixel)
{
    const juce::Rectangle<int> whole (0, 0, 200, 120);
    // The cases cover fractional bounds, radii of 1 and 2, both signs of offset, a shape partly
    // off the image, and clips down to a few rows, all with the same shadow colour.
    const ShadowCase cases[] = {
        { "the panels' pill", { 40.0f, 30.0f, 47.0f, 31.0f }, 15.5f, 15, {}, whole },
        { "fractional bounds", { 40.3f, 30.6f, 60.2f, 20.7f }, 5.0f, 15, { 0, 3 }, whole },
        { "small radius", { 20.0f, 20.0f, 30.0f, 30.0f }, 3.0f, 1, { 2, -1 }, whole },
        { "ellipse", { 60.0f, 10.0f, 80.0f, 90.0f }, -1.0f, 7, { -3, 4 }, whole },
        { "tiny shape", { 100.0f, 60.0f, 1.0f, 1.0f }, 0.0f, 2, {}, whole },
        { "cut by the edge", { -20.0f, 80.0f, 70.0f, 50.0f }, 10.0f, 15, { 4, 4 }, whole },
        { "cut by a clip", { 40.0f, 30.0f, 120.0f, 50.0f }, 8.0f, 15, {}, { 70, 20, 60, 40 } },
        { "area three pixels high", { 50.0f, 50.0f, 60.0f, 1.0f }, 0.0f, 1, {}, { 0, 48, 200, 5 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto expected = drawn (c, false), actual = drawn (c, true);
        // Every differing pixel is counted, so a failure shows how large the difference is and not
        // only where it starts.
        int differing = 0;

        for (int y = 0; y < expected.getHeight(); ++y)
            for (int x = 0; x < expected.getWidth(); ++x)
                differing += expected.getPixelAt (x, y) != actual.getPixelAt (x, y) ? 1 : 0;

        EXPECT_EQ (differing, 0);
    }
}
