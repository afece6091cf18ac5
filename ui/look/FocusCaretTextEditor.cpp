/*
 * Keeps a text field's caret shown only while the field has focus. It also drops a non-empty
 * insert that the input filter refuses entirely, before the base class can delete the selection.
 */
#include "FocusCaretTextEditor.h"

namespace zarvel
{

FocusCaretTextEditor::FocusCaretTextEditor (const juce::String& name, juce::juce_wchar password)
    : juce::TextEditor (name, password)
{
    // Starts without a caret, so none shows before the first focus.
    setCaretVisible (false);
}

void FocusCaretTextEditor::insertTextAtCaret (const juce::String& text)
{
    // Empty text is a deletion (a cut): it goes through.
    if (auto* filter = getInputFilter(); filter != nullptr && text.isNotEmpty() && filter->filterNewText (*this, text).isEmpty())
        return;

    juce::TextEditor::insertTextAtCaret (text);
}

void FocusCaretTextEditor::focusGained (FocusChangeType cause)
{
    // Shown before the base class handles the focus.
    setCaretVisible (true);
    juce::TextEditor::focusGained (cause);
}

void FocusCaretTextEditor::focusLost (FocusChangeType cause)
{
    // Hidden after the base class has handled the loss.
    juce::TextEditor::focusLost (cause);
    setCaretVisible (false);
}

} // namespace zarvel
