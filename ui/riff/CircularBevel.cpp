/*
 * Clips drawing to a pill the size of the component, fills a faint grey layer shifted up and left,
 * then the background shifted down and right, leaving a thin rim along the top and left.
 */
#include "CircularBevel.h"
#include "Colours.h"

namespace zarvel
{

CircularBevel::CircularBevel()
{
    setInterceptsMouseClicks (false, false);
}

void CircularBevel::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();

    juce::Path pill;
    pill.addRoundedRectangle (0.0f, 0.0f, w, h, 0.5f * h);
    g.reduceClipRegion (pill);

    g.setColour (Colours::greyText.withAlpha ((juce::uint8) 0x66));
    g.fillRoundedRectangle (-1.0f, -1.0f, w, h, 0.1f * h);
    g.setColour (Colours::editorBackground);
    g.fillRoundedRectangle (1.0f, 1.0f, w, h, 0.5f * h);
}

} // namespace zarvel
