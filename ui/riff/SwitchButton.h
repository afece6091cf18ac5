#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvel
{

/**
    The page's ON/OFF switch (tie, sustain): the two words over a track with a knob at the active
    end and a green light under the active word. A click flips it; it draws from its toggle state
    alone and through no look-and-feel. Message thread only.
*/
class SwitchButton : public juce::Button
{
public:
    SwitchButton();

    /** The switch's drawing; the octave kind has no light and other colours. */
    static void draw (juce::Graphics&, float width, float height, bool on, bool octaveKind);

    /** The light's box: under "ON" when on, under "OFF" when off. */
    static juce::Rectangle<float> lightBox (float width, float height, bool on);

    /** The track between the two words. */
    static juce::Rectangle<float> track (float width, float height);

protected:
    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchButton)
};

} // namespace zarvel
