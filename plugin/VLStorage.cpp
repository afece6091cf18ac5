#include "VLStorage.h"

juce::File VLStorage::storage()
{
   #if JUCE_MAC
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
               .getChildFile ("Application Support/Kestrava").getChildFile ("Zarvel");
   #else
    // JUCE resolves XDG_CONFIG_HOME (default ~/.config) for the application data folder on Linux.
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
               .getChildFile ("Kestrava").getChildFile ("Zarvel");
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
