#pragma once

#include <juce_core/juce_core.h>

namespace zarvel
{

/** Label tables of the editor. */
namespace Look
{
    /** The note-length labels, by note length 0 to 11. */
    inline const juce::StringArray quantizationStrings { "1/1", "1/2", "1/2T", "1/4", "1/4T", "1/8", "1/8T",
                                                         "1/16", "1/16T", "1/32", "1/32T", "1/64" };

    /** The octave buttons' labels, by octave state 0 to 4 (2 transposes nothing). */
    inline const juce::StringArray octaveButtons { "-24", "-12", "0", "+12", "+24" };
} // namespace Look

} // namespace zarvel
