#include "FocusCaretTextEditor.h"

namespace zarvel
{

FocusCaretTextEditor::FocusCaretTextEditor (const juce::String& componentName, juce::juce_wchar passwordCharacter)
    : juce::TextEditor (componentName, passwordCharacter)
{
    setCaretVisible (false);
}

void FocusCaretTextEditor::focusGained (FocusChangeType cause)
{
    setCaretVisible (true);
    juce::TextEditor::focusGained (cause);
}

void FocusCaretTextEditor::focusLost (FocusChangeType cause)
{
    juce::TextEditor::focusLost (cause);
    setCaretVisible (false);
}

} // namespace zarvel
