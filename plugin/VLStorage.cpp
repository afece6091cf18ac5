#include "VLStorage.h"

juce::File VLStorage::storage()
{
   #if JUCE_MAC
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
               .getChildFile ("Application Support/Kestrava").getChildFile ("Zarvel");
   #else
    // JUCE's application data folder on Linux is always ~/.config: it never looks at
    // XDG_CONFIG_HOME, so the variable is honoured here (the XDG rule: only an absolute path counts).
    const auto xdg = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    const auto base = juce::File::isAbsolutePath (xdg) ? juce::File (xdg)
                                                       : juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    return base.getChildFile ("Kestrava").getChildFile ("Zarvel");
   #endif
}

bool VLStorage::writeXml (const juce::XmlElement& xml, const juce::File& file)
{
    juce::MemoryOutputStream text;
    xml.writeTo (text);   // default format: UTF-8 declaration, wrap at 60, CR LF
    return replaceWhole (file, text.getData(), text.getDataSize());
}

bool VLStorage::replaceWhole (const juce::File& file, const void* data, size_t size)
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

bool VLStorage::moveAside (const juce::File& file)
{
    const auto parent = file.getParentDirectory();
    auto target = parent.getChildFile (file.getFileName() + ".bad");

    for (int n = 2; target.exists(); ++n)
        target = parent.getChildFile (file.getFileName() + ".bad" + juce::String (n));

    return file.moveFileTo (target);
}
