#pragma once

#include "RiffSettings.h"

namespace zarvel
{
/** A riff element read from a state or a preset. */
struct LoadedRiff
{
    RiffSettings settings; // every field in its range; the parts the element lacks at their defaults

    // The element's optional parts: a load leaves those it lacks as the riff has them.
    bool hasRange = false, hasScale = false, hasSteps = false, hasDice = false, hasActive = false;
};

/** The riff element of a state or a preset ("Sequencer0" to "Sequencer3"). */
namespace RiffElement
{
    /** Writes the settings as the element's attributes and its "Range", "Steps", "Dice" and
        "Scale" children, into an element the caller has created. */
    void write (const RiffSettings& settings, juce::XmlElement& riffElement);

    /** Reads an element written by write, or by an older version. A missing attribute takes its
        default; a missing child, or a "Steps" child without 64 steps, is marked missing. */
    LoadedRiff read (const juce::XmlElement& riffElement);
} // namespace RiffElement
} // namespace zarvel
