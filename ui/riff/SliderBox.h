#pragma once

#include "EditPath.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <limits>

namespace zarvel
{
class SliderBox;

class SliderBoxListener
{
public:
    virtual ~SliderBoxListener() = default;
    virtual void sliderBoxChanged (SliderBox*) {}
};

/**
    The small number field of the riff panels. The user drags it up or down, clicks its arrow
    buttons, or types into a text field over it; every change is written into value and reported at
    once to the listeners, which apply it to the model. The box opens and closes the undo step
    around each change: from the first change of a drag to its release, around one arrow click and
    around one typed entry.

    A typed number commits on Return, on a press anywhere else and when the field loses the keyboard
    focus (which JUCE moves before the press that would commit it); Escape discards it. The owner
    shows the model's value with show() and writes range itself when the model changes, without a
    report. Message thread only.
*/
class SliderBox : public juce::Component
{
public:
    using Listener = SliderBoxListener;

    /** typedEntry: a text field, made when it first opens (a popup box's when the box is first
        shown; a window holds hundreds of boxes and opens few), else the two arrow buttons.
        popupEntry: the field is the box's whole life (shown, typed into, hidden with the box),
        three digits, no dragging. */
    SliderBox (Manager& manager, const juce::Range<int>& range, bool noteNameDisplay, bool typedEntry,
               bool controlFill, bool iconShown, bool popupEntry);
    ~SliderBox() override;

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

    /** Shows what the model holds, without a report: value becomes held, lowered to the shown
        limit when above it. */
    void show (int held);

    /** The most the box shows of what the model holds, for a value limited by another (density
        steps by the riff's steps). The held value is shown again within each new limit, so a limit
        that grows back (an Undo, a load) shows the model's value again, though the model told of
        no change. No limit until the owner sets one. */
    void limitShown (int maximum);

    /** The arrows: one up or down within 0 to 127, whatever the range; one undo step each. */
    void step (int delta);

    /** The text field's Return: the typed number, limited to the range, when it differs. */
    void commit();

    /** The field's Escape: hides it (the popup box with it) and keeps value. */
    void discard();

    /** The typed number of the field that has the keyboard focus, committed now and the field
        closed. A press that starts an edit elsewhere calls it first: JUCE tells the field of its
        focus loss only after that press, which would put the typed number in the press's undo
        step. */
    static void commitFocusedEntry();

    /** The text field is shown (the popup box with it). */
    bool isEntryOpen() const;

    /** The text field of a typed-entry box, made now if it was not yet. */
    juce::TextEditor& entry();

    /** The text a note-name box shows for a pitch: "C3" for 60; nothing outside 0 to 127. */
    static juce::String noteName (int value);

    /** The value a vertical drag of dy pixels (down positive) gives from start. */
    static int dragged (int startValue, int dy, juce::Range<int> range, float pixelsPerRange);

    Manager& manager;
    juce::Range<int> range; // start and end both inclusive
    const bool noteNameDisplay, typedEntry, controlFill, iconShown, popupEntry;
    int value = 0; // what the box shows: set through show()
    float dragPixelsPerRange = 100.0f;

    std::unique_ptr<juce::TextEditor> textEditor; // made by entry()
    std::unique_ptr<juce::DrawableButton> incButton, decButton;

private:
    void change (int newValue);
    void hideEntry();
    void layOutEntry();
    juce::Rectangle<float> textArea() const;

    int held = 0; // the model's value as last shown or changed here
    int shownLimit = std::numeric_limits<int>::max();
    bool dragging = false;
    bool draggedChange = false;
    int dragStartValue = 0;
    UndoGesture dragStep; // from a drag's first change to its release

    /** Hears the presses of the whole application for the text fields of every box of the
        process, which take part while they exist (only presses: a box's own wheel and drags stay
        its own). One listener for all: each registration with the desktop asks the display for
        the pointer's position, a round trip per box when an editor opens and closes. */
    struct PressWatcher : juce::MouseListener
    {
        PressWatcher();
        ~PressWatcher() override;
        void mouseDown (const juce::MouseEvent&) override;

        juce::ListenerList<SliderBox> boxes;
    };

    juce::SharedResourcePointer<PressWatcher> pressWatcher;

    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderBox)
};

} // namespace zarvel
