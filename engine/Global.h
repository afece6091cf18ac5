#pragma once

#include "MidiCommand.h"
#include "ScaleType.h"
#include <array>

namespace zarvel
{
/** The program's fixed vocabulary, built once and never written. */
namespace Global
{
    constexpr int numFactoryScales = 57;
    constexpr u16 firstUserScaleId = 58;

    extern const std::array<ScaleType, numFactoryScales> factoryScales;

    /** Length of one step as a fraction of a bar of four quarter notes, by note length. */
    constexpr std::array<double, 12> noteFactors {
        1.0, 1.0 / 2.0, 1.0 / 3.0, 1.0 / 4.0, 1.0 / 6.0, 1.0 / 8.0,
        1.0 / 12.0, 1.0 / 16.0, 1.0 / 24.0, 1.0 / 32.0, 1.0 / 48.0, 1.0 / 64.0
    };

    /** Root tag of an exported preset file. */
    extern const juce::String presetTagName;
}
} // namespace zarvel
