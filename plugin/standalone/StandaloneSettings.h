#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace zarvel
{
/**
    The Standalone's own settings file (its audio device, window position and the plug-in's state),
    which JUCE's Standalone reads before the plug-in exists. JUCE parses it, and later each of its
    values, as XML without a depth limit, so it is checked first like every document the plug-in
    reads.
*/
struct StandaloneSettings
{
    /** The options JUCE's own Standalone opens the file with: ~/.config/Zarvel.settings on Linux. */
    static juce::PropertiesFile::Options options();

    /** Whether JUCE may read the file: there is none, or it is XML as the Standalone writes it (root
        "PROPERTIES") and the XML JUCE parses, the file's and each value's, passes the check of
        Storage::parseText. (JUCE also reads a binary form of its own, which the Standalone never
        writes.) */
    static bool isReadable (const juce::File& file);

    /** Moves an unreadable file aside, as Storage::moveAside does. False when one stays in place: the
        Standalone must then run without it. */
    static bool prepare (const juce::File& file);
};
} // namespace zarvel
