#pragma once

#include <juce_graphics/juce_graphics.h>
#include <array>

namespace zarvel
{

/** Where the control panel's children go at one size: a pure function of the panel's size. */
struct ControlPanelLayout
{
    using R = juce::Rectangle<int>;

    R dice;
    std::array<R, 3> motion; // forward, backwards, ping-pong: also bevels 1 to 3
    std::array<int, 3> motionIndent {};
    R reverse; // also bevel 4
    R lockDice; // also bevel 5
    R erase; // also bevel 6
    int lockDiceIndent = 0, eraseIndent = 0;
    R resetLocks, lockNotes, lockSteps;
    R infinityStepper, bevel7, infinityButton;
    float stepperPixelsPerRange = 100.0f;
    R activeNotes;
    float activeNotesPixelsPerRange = 100.0f;
    R fitToScale;
    int fitToScaleIndent = 0;
    R scaleCombo;
    std::array<R, 4> riffButtons;
    R allButton;

    /** The seven bevels, 1 to 7. */
    std::array<R, 7> bevels() const { return { motion[0], motion[1], motion[2], reverse, lockDice, erase, bevel7 }; }

    static ControlPanelLayout forSize (int width, int height);
};

} // namespace zarvel
