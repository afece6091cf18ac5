#pragma once

#include "Types.h"
#include "Xml.h"
#include <juce_core/juce_core.h>
#include <set>

namespace zarvel
{
/** A named set of pitch classes above the key. Factory scales have ids 1 to 57, user scales 58 and up. */
struct ScaleType
{
    /** The name is kept as a name read from a file is (Xml::readName; a typed one is cut before). */
    ScaleType (const juce::String& nameIn, const std::set<u8>& notesIn, u16 idIn)
        : name (Xml::readName (nameIn)),
          notes (notesIn),
          id (idIn)
    {}

    juce::String name;
    std::set<u8> notes;
    u16 id = 0;

    /** The set as a 12-bit mask, bit c for pitch class c. */
    u16 notesMask() const noexcept
    {
        u16 mask = 0;
        for (auto c : notes)
            if (c < 12)
                mask = (u16) (mask | (1u << c));
        return mask;
    }
};
} // namespace zarvel
