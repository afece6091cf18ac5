#include "MidiExportButton.h"
#include "Images.h"
#include "Manager.h"
#include "Percent.h"

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    #include <sys/stat.h>
    #include <unistd.h>
    #include <cerrno>
#endif

namespace zarvel
{

MidiExportButton::MidiExportButton (Manager& m)
    : juce::Button ({}),
      manager (m)
{
    startExternalDrag = [] (const juce::File& file) {
        juce::DragAndDropContainer::performExternalDragDropOfFiles ({ file.getFullPathName() }, false, nullptr, nullptr);
    };
}

juce::File MidiExportButton::exportFolder()
{
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    // A shared temporary folder: the folder must be ours, a real folder and closed to others, or
    // someone else could read the riffs or put a link where the file goes.
    const auto folder = temp.getChildFile ("zarvel-" + juce::String ((juce::int64)::getuid()));
    const auto* path = folder.getFullPathName().toRawUTF8();

    if (::mkdir (path, 0700) == 0)
        ::chmod (path, 0700); // whatever the umask
    else if (errno != EEXIST)
        return {};

    struct stat info;

    if (::lstat (path, &info) != 0 || ! S_ISDIR (info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 077) != 0)
        return {};

    return folder;
#else
    const auto folder = temp.getChildFile ("Zarvel");
    return folder.createDirectory().wasOk() ? folder : juce::File();
#endif
}

juce::String MidiExportButton::fileNameAt (juce::Time time)
{
    return time.formatted ("riff_%Y-%m-%d_%H-%M.mid");
}

void MidiExportButton::mouseDown (const juce::MouseEvent& e)
{
    exportedThisGesture = false;
    juce::Button::mouseDown (e);
}

void MidiExportButton::mouseDrag (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();

    if (p.x >= 0 && p.y >= 0 && p.x < getWidth() && p.y < getHeight())
        return;

    // Once per gesture: a drag sends many events, and each would write the file again.
    if (exportedThisGesture)
        return;

    exportedThisGesture = true;
    const auto folder = exportFolder();

    if (folder == juce::File())
        return;

    const auto file = folder.getChildFile (fileNameAt (juce::Time::getCurrentTime()));

    if (manager.exportToMidiFile (file) && startExternalDrag != nullptr)
        startExternalDrag (file);
}

void MidiExportButton::paintButton (juce::Graphics& g, bool, bool down)
{
    const auto& images = Images::images();

    if (const auto* image = (down ? images.midiExportDown : images.midiExportNormal).get())
        image->drawWithin (g, getLocalBounds().toFloat().reduced (Percent::of ((float) getHeight(), 25.0f)),
                           juce::RectanglePlacement::centred, 1.0f);
}

} // namespace zarvel
