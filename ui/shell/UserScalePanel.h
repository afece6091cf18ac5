#pragma once

#include "EntryPanel.h"
#include <functional>

namespace zarvel
{

/** The name of a new user scale, "Save" to store the selected riff's notes under it. */
class UserScalePanel : public EntryPanel
{
public:
    UserScalePanel();

    /** Receives the name exactly as typed; the editor ignores an empty one. */
    std::function<void (juce::String)> onScaleSave;

    FocusCaretTextEditor& nameEditor = textEditor;

private:
    void handOn (const juce::String& text) override;
};

} // namespace zarvel
