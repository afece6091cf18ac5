#include "Storage.h"
#include "Xml.h"

namespace zarvel
{
juce::File Storage::storage()
{
#if JUCE_MAC
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Application Support/Kestrava")
        .getChildFile ("Zarvel");
#else
    // JUCE's application data folder on Linux is always ~/.config: it never looks at
    // XDG_CONFIG_HOME, so the variable is honoured here (the XDG rule: only an absolute path counts).
    const auto xdg = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    const auto base = juce::File::isAbsolutePath (xdg) ? juce::File (xdg)
                                                       : juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    return base.getChildFile ("Kestrava").getChildFile ("Zarvel");
#endif
}

bool Storage::writeXml (const juce::XmlElement& xml, const juce::File& file)
{
    juce::MemoryOutputStream text;
    xml.writeTo (text); // default format: UTF-8 declaration, wrap at 60, CR LF
    return replaceWhole (file, text.getData(), text.getDataSize());
}

bool Storage::replaceWhole (const juce::File& file, const void* data, size_t size)
{
    if (file.isDirectory() || file.getParentDirectory().createDirectory().failed())
        return false;

    juce::TemporaryFile temp (file);

    {
        // Unbuffered, so a short write (a full disk, a file size limit) is seen: JUCE's buffered
        // stream drops the count of its last write and would report a cut file as written.
        juce::FileOutputStream out (temp.getFile(), 0);

        if (! out.openedOk() || ! out.write (data, size))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    if (temp.getFile().getSize() != (juce::int64) size)
        return false;

    return temp.overwriteTargetFileWithTemporary();
}

std::unique_ptr<juce::XmlElement> Storage::parseXml (const void* utf8, size_t size)
{
    const auto* bytes = static_cast<const juce::uint8*> (utf8);
    juce::MemoryOutputStream text (size + 16);

    for (size_t i = 0; i < size;)
    {
        const auto lead = bytes[i];
        const size_t extra = lead < 0xc0 ? 0 : lead < 0xe0 ? 1
            : lead < 0xf0                                  ? 2
                                                           : 3;
        bool whole = i + extra < size;

        for (size_t k = 1; whole && k <= extra; ++k)
            whole = (bytes[i + k] & 0xc0) == 0x80;

        if (whole)
        {
            text.write (bytes + i, extra + 1);
            i += extra + 1;
        }
        else
        {
            text.write ("\xef\xbf\xbd", 3);
            ++i;
        }
    }

    return parseText (juce::String::fromUTF8 (static_cast<const char*> (text.getData()), (int) text.getDataSize()));
}

std::unique_ptr<juce::XmlElement> Storage::parseText (const juce::String& text)
{
    return Xml::isParseable (text) ? juce::parseXML (text) : nullptr;
}

std::unique_ptr<juce::XmlElement> Storage::parseDocument (const void* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return {};

    const auto* bytes = static_cast<const char*> (data);

    // UTF-16 is converted whole by JUCE, which leaves no broken sequence behind.
    if (size >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes) || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (bytes)))
        return parseText (juce::String::createStringFromData (bytes, (int) size));

    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes))
    {
        bytes += 3;
        size -= 3;
    }

    return parseXml (bytes, size);
}

std::unique_ptr<juce::XmlElement> Storage::readXml (const juce::File& file)
{
    juce::MemoryBlock data;

    if (! file.existsAsFile() || ! file.loadFileAsData (data))
        return {};

    return parseDocument (data.getData(), data.getSize());
}

bool Storage::moveAside (const juce::File& file)
{
    const auto parent = file.getParentDirectory();
    auto target = parent.getChildFile (file.getFileName() + ".bad");

    for (int n = 2; target.exists(); ++n)
        target = parent.getChildFile (file.getFileName() + ".bad" + juce::String (n));

    return file.moveFileTo (target);
}
} // namespace zarvel
