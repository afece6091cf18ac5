#include "UserScalePanel.h"
#include "Xml.h"

namespace zarvel
{

UserScalePanel::UserScalePanel()
    : EntryPanel ({ "Save", 10.0f, 10.0f })
{
    // Typing or pasting stops at the longest name a scale keeps.
    nameEditor.setInputRestrictions (Xml::maxNameLength);
}

void UserScalePanel::handOn (const juce::String& text)
{
    if (onScaleSave)
        onScaleSave (text);
}

} // namespace zarvel
