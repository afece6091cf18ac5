#pragma once

#include "MidiCommand.h"
#include <juce_graphics/juce_graphics.h>

namespace zarvel
{

/**
    Where the learn overlay puts the learn box of a command: over its control, grown or cut so that
    the box covers what the command acts on (the five octave buttons for the middle one, the upper
    part of a riff selector, ...). A pure function of the control's bounds in the overlay and the
    overlay's height.
*/
namespace MappingBoxLayout
{
    /** The box of a command over a control at bounds (in the overlay's coordinates), in an
        overlay overlayHeight high. The infinity switch's box ends where the infinity factor's
        box begins (place that one first): infinityFactorBox is that box's current bounds. */
    juce::Rectangle<int> forCommand (CommandId command, juce::Rectangle<int> bounds, int overlayHeight,
                                     juce::Rectangle<int> infinityFactorBox = {});
} // namespace MappingBoxLayout

} // namespace zarvel
