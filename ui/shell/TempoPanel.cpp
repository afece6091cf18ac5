/*
 * Tempo entry panel that lets only digits and points be typed, then reports the typed number when
 * "Set" is pressed.
 */
#include "TempoPanel.h"

namespace zarvel
{

TempoPanel::TempoPanel()
    : EntryPanel ({ "Set", 20.0f, 0.0f })
{
    textEditor.setInputRestrictions (13, "0123456789.");
}

void TempoPanel::handOn (const juce::String& text)
{
    if (onTempoSet)
        onTempoSet (text.getDoubleValue());
}

} // namespace zarvel
