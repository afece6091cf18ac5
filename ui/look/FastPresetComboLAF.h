#pragma once

#include "MidiMappingComboLAF.h"

namespace zarvel
{

/** The fast-preset slot combo of a preset row: blue when the preset holds a slot, dark on "-". */
class FastPresetComboLAF : public MidiMappingComboLAF
{
public:
    bool holdsChoice (const juce::ComboBox&) const override;
};

} // namespace zarvel
