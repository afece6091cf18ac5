#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvel
{

/**
    The editor's text field. Its caret exists only while it has the keyboard focus: JUCE's caret
    blinks on a timer of its own from the first layout on, focused or not, and hides itself when
    the editor has no focus, so every idle field of the window would wake the program three times
    a second. And text its input filter refuses whole changes nothing: JUCE deletes the selection
    all the same, so one stray letter in a number field opened with its value selected would empty
    it.
*/
class FocusCaretTextEditor : public juce::TextEditor
{
public:
    explicit FocusCaretTextEditor (const juce::String& name = {}, juce::juce_wchar password = 0);

    void insertTextAtCaret (const juce::String& text) override;

protected:
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FocusCaretTextEditor)
};

} // namespace zarvel
