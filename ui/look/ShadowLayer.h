#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace zarvel
{

/**
    Drop shadows blurred once and kept as an image: blurring them again on every paint cost more
    than the rest of a panel's paint. The image covers only the area the shadows fall in, so that
    drawing it blends no more pixels than the shadows themselves.
*/
class ShadowLayer
{
public:
    /** Draws the shadows of area (in the owner's coordinates), painted by paintShadows in the
        owner's coordinates when the area differs from the last one or after clear(). */
    void draw (juce::Graphics& g, juce::Rectangle<int> area, const std::function<void (juce::Graphics&)>& paintShadows);

    /** Forgets the image: the next draw paints the shadows again (a new size). */
    void clear() { image = {}; }

    /** The area a shadow of radius and offset falls in around a shape's bounds. */
    static juce::Rectangle<int> areaAround (juce::Rectangle<int> shape, int radius, juce::Point<int> offset);

    /** The shadow juce::DropShadow::drawForPath draws, pixel for pixel, blurred several times
        faster: JUCE's blur walks down each column a pixel at a time, here every pass runs along
        whole rows. */
    static void drawForPath (const juce::DropShadow&, juce::Graphics&, const juce::Path&);

    /** JUCE's drop-shadow blur of a single-channel image (wider and higher than 2 pixels). */
    static void blur (juce::Image& singleChannel, int radius);

private:
    juce::Image image;
    juce::Rectangle<int> imageArea;
};

} // namespace zarvel
