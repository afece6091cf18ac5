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

    /** The same for any content: write returns false when it failed. A short write, which the
        stream does not report, counts as a failure too. */
    static bool writeFile (const juce::File& file, const std::function<bool (juce::OutputStream&)>& write,
                           int bufferSize = 16384);

    /** Moves an unreadable file aside under a name that keeps older copies ("name.bad", "name.bad2", ...). */
    static bool moveAside (const juce::File& file);
};
