/*
 * Fills the whole mask with the control background colour and draws nothing else.
 */
#include "StepperDividerMask.h"
#include "Colours.h"

namespace zarvel
{

void StepperDividerMask::paint (juce::Graphics& g)
{
    g.fillAll (Colours::controlBackground);
}

} // namespace zarvel
