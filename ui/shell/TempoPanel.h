#pragma once

#include "EntryPanel.h"
#include <functional>

namespace zarvel
{

/** The Standalone's tempo, typed: digits and a point, at most 13 characters, "Set" to apply. */
class TempoPanel : public EntryPanel
{
public:
    TempoPanel();

    /** Receives the leading number of the text (0 when there is none); the editor clamps it. */
    std::function<void (double)> onTempoSet;

    FocusCaretTextEditor& tempoEditor = textEditor;

private:
    void handOn (const juce::String& text) override;
};

} // namespace zarvel
