#pragma once

#include "ComboLAF.h"

namespace zarvel
{

/**
    The note-length combo: a dark face with a rim, a "Q" at the left, the length centred and the
    arrow at the right; its popup (up to six columns, as the shared combo look lays it out) on the
    editor background. The shared combo look's popup items and sizes are kept.
*/
class QuantizeComboLAF : public ComboLAF
{
public:
    QuantizeComboLAF();

    juce::Colour labelTextColour, backgroundColour;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
};

} // namespace zarvel
