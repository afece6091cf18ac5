#include "UserScalePanel.h"

namespace zarvel
{

UserScalePanel::UserScalePanel()
    : EntryPanel ({ "Save", 10.0f, 10.0f })
{
}

void UserScalePanel::handOn (const juce::String& text)
{
    if (onScaleSave)
        onScaleSave (text);
}

} // namespace zarvel
