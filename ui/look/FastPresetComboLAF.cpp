#include "FastPresetComboLAF.h"

namespace zarvel
{

bool FastPresetComboLAF::holdsChoice (const juce::ComboBox& box) const
{
    // Item 0 is "-"; nothing selected is no slot either.
    return box.getSelectedItemIndex() >= 1;
}

} // namespace zarvel
