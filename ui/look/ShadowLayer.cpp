#include "ShadowLayer.h"

namespace zarvel
{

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

} // namespace zarvel
