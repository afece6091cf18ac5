#pragma once

#include "Types.h"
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
    /** The box of commandId over a control at bounds (in the overlay's coordinates), in an
        overlay overlayHeight high. The infinity switch's box (75) ends where the infinity
        factor's box (76) begins: infinityFactorBox is that box's current bounds. */
    juce::Rectangle<int> forCommand (u8 commandId, juce::Rectangle<int> bounds, int overlayHeight,
                                     juce::Rectangle<int> infinityFactorBox = {});

    /** The command whose box takes its place from another box's: place that one first. */
    constexpr u8 infinityOnOff = 75, infinityFactor = 76;
} // namespace MappingBoxLayout

} // namespace zarvel
