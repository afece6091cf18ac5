/*
 * An on/off button that paints itself with SwitchButton's shared drawing in its octave kind, from
 * its toggle state; a click flips that state.
 */
#include "SwitchButtonOctave.h"
#include "SwitchButton.h"

namespace zarvel
{

SwitchButtonOctave::SwitchButtonOctave()
    : juce::Button ({})
{
    setClickingTogglesState (true);
}

void SwitchButtonOctave::paintButton (juce::Graphics& g, bool, bool)
{
    SwitchButton::draw (g, (float) getWidth(), (float) getHeight(), getToggleState(), true);
}

} // namespace zarvel
