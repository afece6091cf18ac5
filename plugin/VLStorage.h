#pragma once

#include <juce_core/juce_core.h>

/** The per-user data folder that holds the presets and scales files. */
class VLStorage
{
public:
    /** macOS: ~/Library/Application Support/Kestrava/Zarvel; Linux: $XDG_CONFIG_HOME/Kestrava/Zarvel
        (~/.config when unset). Creates nothing. */
    static juce::File storage();

    /** Writes a document whole: a temporary file beside the target, renamed over it only when every
        write succeeded, so a failed write leaves the old file as it was. */
    static bool writeXml (const juce::XmlElement& xml, const juce::File& file);

    /** Replaces a file with these bytes the same way: true only when all of them reached the disk. */
    static bool replaceWhole (const juce::File& file, const void* data, size_t size);

    /** Moves an unreadable file aside under a name that keeps older copies ("name.bad", "name.bad2", ...). */
    static bool moveAside (const juce::File& file);
};
