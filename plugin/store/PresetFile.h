#pragma once

#include <juce_core/juce_core.h>

namespace zarvel
{
class Manager;

/**
    Preset files (".kzp"): one preset of the presets document in a file of its own, to pass
    presets between computers. The root is "KestravaZarvel_Preset" with the version that wrote it,
    and its one child is a copy of the preset element.

    A file to import is untrusted: it is size-limited, and its preset is rebuilt through the same
    in-range reading as states before it enters the presets. Message thread.
*/
namespace PresetFile
{
    inline constexpr const char* extension = ".kzp";
    inline constexpr const char* pattern = "*.kzp";

    /** Files larger than this are not read. */
    inline constexpr juce::int64 maxFileSize = 1024 * 1024;

    /** The oldest preset-file version read. */
    inline constexpr const char* oldestVersion = "3.1.1";

    /** The name an imported preset without one gets (then "Imported_2", ...). */
    inline constexpr const char* unnamedImport = "Imported";

    /** The file document of a preset of the presets document; null when it has no such preset. */
    std::unique_ptr<juce::XmlElement> createDocument (Manager&, const juce::String& presetName);

    /** Writes the preset to the file, replacing it whole; false when the preset is gone or the
        file could not be written (an existing file then stays as it was). */
    bool exportPreset (Manager&, const juce::String& presetName, const juce::File& file);

    /** The preset of a preset file, rebuilt from what is in range; null when the file is not a
        regular file, too large, unreadable, not a preset file, or of an older version. */
    std::unique_ptr<juce::XmlElement> readPreset (const juce::File& file);

    /** The preset's own settings and riffs, every value in its range, under the same tag and name. */
    std::unique_ptr<juce::XmlElement> sanitised (const juce::XmlElement& preset);

    /** Adds the presets of the files to the presets (Manager::addPresets), renaming clashes.
        Files that cannot be read are skipped, and listed in refused when given. Returns the names
        given. */
    juce::StringArray importFiles (Manager&, const juce::Array<juce::File>& files, juce::Array<juce::File>* refused = nullptr);

    /** The name one step on: the trailing number plus one, or "_2" appended (so "Lead 9" becomes
        "Lead 10"). Works on the digits as text, so no number is too long. Never longer than
        Xml::maxNameLength: the count takes the place of the characters before it that would not
        fit. */
    juce::String nextName (const juce::String& name);

    /** Whether a file of this version is read: dot-separated decimal numbers, compared number by
        number with oldestVersion (a missing one counts as 0); anything else is not read. */
    bool isReadableVersion (const juce::String& version);

    /** A file name for a preset: no folder parts and nothing a file system refuses. */
    juce::String fileNameFor (const juce::String& presetName);
} // namespace PresetFile
} // namespace zarvel
