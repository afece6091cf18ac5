#include "VLStorage.h"

juce::File VLStorage::storage()
{
   #if JUCE_MAC
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
               .getChildFile ("Application Support/Kestrava").getChildFile ("Zarvel");
   #else
    // JUCE's application data folder on Linux reads only ~/.config/user-dirs.dirs and never the
    // XDG_CONFIG_HOME variable, so the variable is honoured here (when absolute, as XDG asks).
    const auto config = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    const auto base = juce::File::isAbsolutePath (config) ? juce::File (config)
                                                          : juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    return base.getChildFile ("Kestrava").getChildFile ("Zarvel");
   #endif
}

bool VLStorage::writeXml (const juce::XmlElement& xml, const juce::File& file)
{
    if (file.isDirectory() || file.getParentDirectory().createDirectory().failed())
        return false;

    juce::TemporaryFile temp (file);

    {
        juce::FileOutputStream out (temp.getFile());

        if (! out.openedOk())
            return false;

        xml.writeTo (out);   // default format: UTF-8 declaration, wrap at 60, CR LF
        out.flush();

        if (out.getStatus().failed())
            return false;
    }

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
