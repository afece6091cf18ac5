#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace zarvel
{
class Manager;

/**
    The handle the riff is dragged out of the window by, as a standard MIDI file: the selected
    riff, or in all mode every active riff. A click does nothing; a drag that leaves the button
    writes one file per gesture into a private folder of the user's and offers it to the drop
    target. A file that could not be written starts no drag.
*/
class MidiExportButton : public juce::Button
{
public:
    explicit MidiExportButton (Manager&);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    /** The folder the files go to, in the temporary folder, readable by its user alone (0700);
        created when missing. An invalid file when it cannot be made private. */
    static juce::File exportFolder();

    /** The file's name at a time: "riff_%Y-%m-%d_%H-%M.mid" in local time. */
    static juce::String fileNameAt (juce::Time time);

    /** Starts the drag of a written file to another program; the default starts the system's
        external drag (the file is not moved). */
    std::function<void (const juce::File&)> startExternalDrag;

private:
    Manager& manager;
    bool exportedThisGesture = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiExportButton)
};

} // namespace zarvel
