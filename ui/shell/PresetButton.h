#pragma once

#include "EditorTick.h"
#include "Playhead.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvel
{

/**
    One slot of the fast-preset bar: "+" while empty, else its number. The lit slot (toggle on)
    pulses between two blues once per quarter note of the host's transport; a save over the slot's
    preset flashes it white. It takes the 5 ms tick only while it flashes, or while it is lit,
    the transport plays and the bar is in sight. Message thread.
*/
class PresetButton : public juce::TextButton,
                     private EditorTick::Client
{
public:
    explicit PresetButton (const Playhead&);
    ~PresetButton() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    using juce::TextButton::clicked;
    void clicked() override;
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void buttonStateChanged() override;

    /** The white flash of a save, fading out in about 250 ms. */
    void flash();

    /** A lit slot's pulse may have something new to show (the transport started or stopped, the
        bar came into sight): one tick brings it up to date and the ticks go on while the pulse
        moves. */
    void wake();

    /** Ends the press in progress: its release makes no click, whatever the mouse does. */
    void cancelPress();

    bool isEmptySlot() const { return getButtonText() == "+"; }

    juce::Colour getPulseColour() const noexcept { return pulseColour; }
    juce::Colour getFlashColour() const noexcept { return flashColour; }
    using EditorTick::Client::isTicking;

    /** One tick of the pulse and the flash. */
    void tick() override;

private:
    /** Lit, the transport playing and the slot in sight: the pulse moves. */
    bool pulses() const;

    const Playhead& playhead;
    juce::Colour pulseColour;
    juce::ColourGradient pulseGradient;
    float flashLevel = 0.0f;
    juce::ColourGradient flashGradient;
    juce::Colour flashColour;
    bool pressCancelled = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetButton)
};

} // namespace zarvel
