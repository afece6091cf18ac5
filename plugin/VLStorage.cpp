#include "VLStorage.h"

juce::File VLStorage::storage()
{
   #if JUCE_MAC
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
               .getChildFile ("Application Support/Kestrava").getChildFile ("Zarvel");
   #else
    // JUCE's application data folder ignores the XDG_CONFIG_HOME variable (it only reads
    // user-dirs.dirs), so it is honoured here; a relative value is invalid and ignored.
    const auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    const auto base = juce::File::isAbsolutePath (configHome)
                        ? juce::File (configHome)
                        : juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);

    return base.getChildFile ("Kestrava").getChildFile ("Zarvel");
   #endif
}

bool VLStorage::writeXml (const juce::XmlElement& xml, const juce::File& file)
{
    return writeFile (file, [&xml] (juce::OutputStream& out)
    {
        xml.writeTo (out);   // default format: UTF-8 declaration, wrap at 60, CR LF
        return true;
    });
}

bool VLStorage::writeFile (const juce::File& file, const std::function<bool (juce::OutputStream&)>& write, int bufferSize)
{
    if (file.isDirectory() || file.getParentDirectory().createDirectory().failed())
        return false;

    juce::TemporaryFile temp (file);
    juce::int64 written = 0;

    {
        juce::FileOutputStream out (temp.getFile(), (size_t) bufferSize);

        if (! out.openedOk())
            return false;

        if (! write (out))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;

        written = out.getPosition();
    }

    // On a full disk the last flush can fall short without an error: the size tells.
    if (temp.getFile().getSize() != written)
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
