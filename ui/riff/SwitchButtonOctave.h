#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvel
{

/** The root-notes on/off switch: the tie switch's drawing without its light, in darker colours. */
class SwitchButtonOctave : public juce::Button
{
public:
    SwitchButtonOctave();

protected:
    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchButtonOctave)
};

} // namespace zarvel
