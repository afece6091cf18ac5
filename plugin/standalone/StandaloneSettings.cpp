#include "StandaloneSettings.h"
#include "ProductInfo.h"
#include "Storage.h"
#include "Xml.h"

namespace zarvel
{
namespace
{
    /** JUCE's parser reads a UTF-8 file's own bytes, where a cut multi-byte sequence swallows the
        byte after it (a '<' among them): it reads the text that was checked only when the bytes
        are valid UTF-8. A UTF-16 file it converts as the check does. */
    bool parserReadsTheCheckedText (const juce::File& file)
    {
        juce::MemoryBlock data;

        if (! file.loadFileAsData (data) || data.getSize() > (size_t) std::numeric_limits<int>::max())
            return false;

        const auto* bytes = static_cast<const char*> (data.getData());
        const auto size = data.getSize();

        if (size >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes) || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (bytes)))
            return true;

        return juce::CharPointer_UTF8::isValidString (bytes, (int) size);
    }
} // namespace

juce::PropertiesFile::Options StandaloneSettings::options()
{
    juce::PropertiesFile::Options options;
    options.applicationName = juce::String::fromUTF8 (productInfo::name.data(), (int) productInfo::name.size());
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
    options.folderName = "~/.config";
#endif
    return options;
}

bool StandaloneSettings::isReadable (const juce::File& file)
{
    if (! file.existsAsFile())
        return true;

    // Read as the presets are: a FIFO or a device in its place is never opened.
    const auto xml = Storage::readXml (file, "PROPERTIES");

    if (xml == nullptr || ! parserReadsTheCheckedText (file))
        return false;

    // JUCE parses values as XML again: the audio setup at the start, every value when it saves.
    // A value held as an element is part of the document checked above.
    for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
        if (! Xml::isParseable (value->getStringAttribute ("val")))
            return false;

    return true;
}

bool StandaloneSettings::prepare (const juce::File& file)
{
    return isReadable (file) || Storage::moveAside (file);
}
} // namespace zarvel
