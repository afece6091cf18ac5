/*
 * Fills the top strip with the editor background, hiding panels beneath.
 */
#include "TopMaskArea.h"
#include "Colours.h"

namespace zarvel
{

void TopMaskArea::paint (juce::Graphics& g)
{
    g.fillAll (Colours::editorBackground);
}

} // namespace zarvel
