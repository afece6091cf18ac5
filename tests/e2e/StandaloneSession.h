#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <sys/types.h>

namespace ze
{
/**
    The built Standalone as a user meets it: a process of its own in a fresh home folder, its
    window on this process's display, driven by real X input (xdotool, through the X server's
    XTEST) and watched from outside through the screen's pixels and the files it writes.

    Positions are in the editor's own coordinates: the window's frame (border, title bar) is
    measured once from the window at its first size.
*/
class StandaloneSession
{
public:
    StandaloneSession();
    ~StandaloneSession();

    /** Starts the program and waits until its window shows an editor of this size. */
    bool start (juce::Point<int> editorSize = { 1024, 768 });

    /** The editor's area on the screen now (empty when the window is gone). */
    juce::Rectangle<int> editorOnScreen() const;

    /** The window's size now, frame included. */
    juce::Rectangle<int> windowOnScreen() const;
    juce::BorderSize<int> getFrame() const { return frame; }

    /** The editor's pixels now. */
    juce::Image screenshot() const;

    /** Polls screenshots until done is true of one (about 10 s at most); returns the last. */
    bool waitForScreen (const std::function<bool (const juce::Image&)>& done, juce::Image* last = nullptr, int timeoutMs = 10000) const;

    /** Polls until done is true (about 10 s at most). */
    static bool waitFor (const std::function<bool()>& done, int timeoutMs = 10000);

    // Real input, at editor positions.
    bool hover (juce::Point<int> p); // in, a still window, out again
    bool click (juce::Point<int> p);
    bool doubleClick (juce::Point<int> p);
    bool drag (juce::Point<int> from, juce::Point<int> to);
    bool type (const juce::String& text);
    bool key (const juce::String& keys); // xdotool's names: "Return", "ctrl+z"...

    /** A click on the title bar's close button; true once the program has ended by itself with
        status 0 (it saves its state on the way out). */
    bool closeWindowAndWait();

    /** What the program wrote, in its home folder. */
    juce::File home() const { return homeFolder; }
    juce::File settingsFile() const { return homeFolder.getChildFile (".config/Zarvel.settings"); }
    juce::File presetsFile() const { return homeFolder.getChildFile (".config/Kestrava/Zarvel/presets.xml"); }

    /** The plug-in state the program saved in its settings file (JUCE's binary blob), empty when
        there is none. */
    juce::MemoryBlock savedState() const;

    /** The program's output, for failure messages. */
    juce::String log() const { return homeFolder.getChildFile ("standalone.log").loadFileAsString(); }

private:
    bool xdotool (const juce::StringArray& arguments);
    bool settle() const;
    bool focus();

    /** xdotool's words that bring the pointer to the screen point. */
    juce::StringArray moveTo (juce::Point<int> screenPoint);
    juce::Point<int> toScreen (juce::Point<int> p) const { return editorOnScreen().getPosition() + p; }

    juce::File homeFolder;
    pid_t pid = -1;
    unsigned long window = 0;
    juce::Point<int> pointer; // where the last move left it
    juce::BorderSize<int> frame;

    JUCE_DECLARE_NON_COPYABLE (StandaloneSession)
};
} // namespace ze
