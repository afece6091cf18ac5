#include "ShadowLayer.h"
#include <vector>

namespace zarvel
{

namespace
{
    using juce::uint8;

    // One row of a pass: each pixel the rounded mean of the pixel above (before this pass),
    // itself and the one below, as JUCE's three-tap blur computes it down a column.
    void meanOfThree (const uint8* __restrict above, uint8* __restrict row, const uint8* __restrict below, uint8* __restrict keep, int width)
    {
        for (int x = 0; x < width; ++x)
        {
            const uint8 old = row[x];
            row[x] = (uint8) (((unsigned) above[x] + old + below[x] + 1u) / 3u);
            keep[x] = old;
        }
    }

    void meanOfTwo (const uint8* __restrict other, uint8* __restrict row, uint8* __restrict keep, int width)
    {
        for (int x = 0; x < width; ++x)
        {
            const uint8 old = row[x];
            row[x] = (uint8) (((unsigned) other[x] + old + 1u) / 3u);
            keep[x] = old;
        }
    }

    /** passes times down every column of a width x height image: the first and last pixels of a
        column average two, the others three, each with its neighbours' values before the pass. */
    void blurColumns (uint8* data, int width, int height, int stride, int passes)
    {
        std::vector<uint8> above ((size_t) width), old ((size_t) width);

        for (int p = 0; p < passes; ++p)
        {
            meanOfTwo (data + stride, data, above.data(), width);

            for (int y = 1; y < height - 1; ++y)
            {
                uint8* row = data + (size_t) y * (size_t) stride;
                meanOfThree (above.data(), row, row + stride, old.data(), width);
                above.swap (old);
            }

            meanOfTwo (above.data(), data + (size_t) (height - 1) * (size_t) stride, old.data(), width);
        }
    }

    void transpose (const uint8* from, int width, int height, int fromStride, uint8* to, int toStride)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                to[(size_t) x * (size_t) toStride + (size_t) y] = from[(size_t) y * (size_t) fromStride + (size_t) x];
    }
} // namespace

void ShadowLayer::draw (juce::Graphics& g, juce::Rectangle<int> area, const std::function<void (juce::Graphics&)>& paintShadows)
{
    if (area.isEmpty())
        return;

    if (! image.isValid() || area != imageArea)
    {
        imageArea = area;
        image = juce::Image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
        juce::Graphics layer (image);
        layer.setOrigin (-area.getPosition());
        paintShadows (layer);
    }

    g.drawImageAt (image, imageArea.getX(), imageArea.getY());
}

juce::Rectangle<int> ShadowLayer::areaAround (juce::Rectangle<int> shape, int radius, juce::Point<int> offset)
{
    return shape.expanded (radius + 1).translated (offset.x, offset.y).getUnion (shape);
}

void ShadowLayer::blur (juce::Image& image, int radius)
{
    const juce::Image::BitmapData bm (image, juce::Image::BitmapData::readWrite);
    const int w = bm.width, h = bm.height, passes = 2 * radius;

    if (w <= 2 || h <= 2 || passes <= 0)
        return;

    // JUCE blurs every row, then every column. The rows are blurred here as the columns of the
    // transposed image.
    std::vector<uint8> turned ((size_t) w * (size_t) h);
    transpose (bm.data, w, h, bm.lineStride, turned.data(), h);
    blurColumns (turned.data(), h, w, h, passes);
    transpose (turned.data(), h, w, h, bm.data, bm.lineStride);
    blurColumns (bm.data, w, h, bm.lineStride, passes);
}

void ShadowLayer::drawForPath (const juce::DropShadow& shadow, juce::Graphics& g, const juce::Path& path)
{
    // As juce::DropShadow::drawForPath (JUCE 7.0.5).
    auto area = (path.getBounds().getSmallestIntegerContainer() + shadow.offset)
                    .expanded (shadow.radius + 1)
                    .getIntersection (g.getClipBounds().expanded (shadow.radius + 1));

    if (area.getWidth() <= 2 || area.getHeight() <= 2)
        return;

    juce::Image rendered (juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true);

    {
        juce::Graphics g2 (rendered);
        g2.setColour (juce::Colours::white);
        g2.fillPath (path, juce::AffineTransform::translation ((float) (shadow.offset.x - area.getX()), (float) (shadow.offset.y - area.getY())));
    }

    blur (rendered, shadow.radius);

    g.setColour (shadow.colour);

    // JUCE fills through a mask by turning the clip into an edge table with an edge at every
    // pixel. Over a whole panel that table runs to megabytes, grown and copied several times;
    // a few rows at a time it stays small and is reused. Each pixel still gets the same level.
    constexpr int rowsAtATime = 8;

    for (int y = area.getY(); y < area.getBottom(); y += rowsAtATime)
    {
        juce::Graphics::ScopedSaveState state (g);

        if (g.reduceClipRegion (area.getX(), y, area.getWidth(), juce::jmin (rowsAtATime, area.getBottom() - y)))
            g.drawImageAt (rendered, area.getX(), area.getY(), true);
    }
}

} // namespace zarvel
