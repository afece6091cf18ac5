/*
 * Drives one fast-preset slot's look with two animations stepped by tick. A flash fades from white
 * to transparent. A pulse follows the playhead's quarter position while the slot is lit. Ticking
 * starts on flash, on wake and when the slot is toggled on; tick stops it once the flash is over
 * and the pulse cannot move. cancelPress and the mouseDrag override let the owner end a press so
 * that its release clicks nothing.
 */
#include "PresetButton.h"
#include "Colours.h"
#include "Fonts.h"
#include "InSight.h"
#include "Percent.h"
#include <cmath>

namespace zarvel
{
namespace
{
    // The amount flashLevel drops each tick: from 1.0 it reaches zero in about 50 ticks.
    constexpr float flashStep = 0.02f;
} // namespace

PresetButton::PresetButton (const Playhead& p)
    : playhead (p),
      pulseColour (Colours::activePresetButton),
      pulseGradient (Colours::activePresetButton, 0.0f, 0.0f, Colours::fastPresetsBlinking, 1.0f, 0.0f, false),
      flashGradient (juce::Colour(), 0.0f, 0.0f, Colours::whiteText, 1.0f, 0.0f, false)
{
}

PresetButton::~PresetButton() = default;

void PresetButton::mouseDown (const juce::MouseEvent& e)
{
    // Every new press starts out uncancelled.
    pressCancelled = false;
    juce::TextButton::mouseDown (e);
}

void PresetButton::cancelPress()
{
    pressCancelled = true;
    // Draws the button as not pressed straight away; the flag keeps later drags from pressing it
    // again.
    setState (buttonNormal);
}

void PresetButton::mouseDrag (const juce::MouseEvent& e)
{
    // A drag would make the cancelled press down again, and its release a click.
    if (! pressCancelled)
        juce::TextButton::mouseDrag (e);
}

void PresetButton::clicked()
{
    // Lit at once; the manager's notification then settles which slot stays lit.
    setToggleState (true, juce::dontSendNotification);
}

void PresetButton::flash()
{
    // Restarts the fade at full white, even in the middle of a flash.
    flashLevel = 1.0f;

    startTicking();
}

void PresetButton::wake()
{
    // An unlit slot has no pulse to wake.
    if (getToggleState())
        startTicking();
}

bool PresetButton::pulses() const
{
    return getToggleState() && playhead.isPlaying.load (std::memory_order_relaxed) && isInSight (*this);
}

void PresetButton::buttonStateChanged()
{
    if (getToggleState())
    {
        startTicking();
    }
    else
    {
        stopTicking();
        // The pulse colour stored while unlit is not drawn, since paintButton uses it only for a
        // lit slot.
        pulseColour = Colours::fastPresetsBlinking;
    }
}

void PresetButton::tick()
{
    // Kept so that a repaint happens only when a colour really changed.
    const auto shownPulse = pulseColour, shownFlash = flashColour;

    if (flashLevel > 0.0f)
    {
        // Level 1.0 gives white; lower levels move toward the gradient's transparent start.
        flashColour = flashGradient.getColourAtPosition (flashLevel);
        flashLevel -= flashStep;
    }
    else
    {
        // Alpha 0, which paintButton skips.
        flashColour = {};

        // Nothing moves until the transport or the bar wakes the slot again.
        if (! pulses())
            stopTicking();
    }

    if (getToggleState())
    {
        const double q = playhead.quarterPosition.load (std::memory_order_relaxed);
        // sin(pi q) is 0 at q = 0, 1 at q = 0.5 and -1 at q = 1.5; getColourAtPosition gives the
        // first colour for any position at or below 0, so from q = 1 to q = 2 the slot holds that
        // colour.
        pulseColour = pulseGradient.getColourAtPosition (std::sin (juce::MathConstants<double>::pi * q));
    }

    if (pulseColour != shownPulse || flashColour != shownFlash)
        repaint();
}

void PresetButton::paintButton (juce::Graphics& g, bool, bool shouldDrawButtonAsDown)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const bool empty = isEmptySlot();
    const float corner = Percent::of (w, 20.0f);

    auto fill = Colours::availablePresetButton;

    // Order of precedence: pressed, then empty, then the lit slot's pulse; otherwise the available
    // colour.
    if (shouldDrawButtonAsDown)
        fill = Colours::activePresetButton;
    else if (empty)
        fill = Colours::controlBackground;
    else if (getToggleState())
        fill = pulseColour;

    g.setColour (fill);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, corner);

    // The flash is painted over the fill with its own alpha.
    if (flashColour.getAlpha() != 0)
    {
        g.setColour (flashColour);
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, corner);
    }

    // The "+" of an empty slot is a little smaller: 37 % of the height against 42 %.
    g.setFont (Fonts::extrabold (Percent::of (h, empty ? 37.0f : 42.0f), 0.1f));
    g.setColour (empty ? Colours::greyText : Colours::whiteText);
    // The text area starts 2.5 % of the width in yet keeps the full width, so centred text sits
    // slightly right.
    g.drawText (getButtonText(), juce::Rectangle<float> (Percent::of (w, 2.5f), 0.0f, w, h), juce::Justification::centred, true);
}

} // namespace zarvel
