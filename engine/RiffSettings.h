#pragma once

#include "Step.h"
#include <juce_core/juce_core.h>
#include <array>

namespace zarvel
{
/** The randomiser settings of one riff: a range per lane, the lane locks and the counts. */
struct DiceSettings
{
    static constexpr int maxCount = 64;

    juce::Range<int> pitch { 60, 72 };
    juce::Range<int> duration { 50, 100 };
    juce::Range<int> volume { 60, 100 };
    juce::Range<int> density { 1, 8 };
    bool lockPitch = false;
    bool lockDuration = false;
    bool lockVolume = false;
    bool lockDensity = false;
    u8 activeNotes = 16;
    u8 rootNotes = 4;
    u8 densitySteps = 2;
    bool rootNotesOn = true;

    bool operator== (const DiceSettings& other) const noexcept;
    bool operator!= (const DiceSettings& other) const noexcept { return ! operator== (other); }

    /** A lane's range inside low..high, its end not below its start. */
    static juce::Range<int> inLane (const juce::Range<int>& r, int low, int high) noexcept
    {
        const int start = juce::jlimit (low, high, r.getStart());
        return { start, juce::jlimit (start, high, r.getEnd()) };
    }
};

/** What a riff object holds itself: its 64 steps and the settings its clock plays them with. Its
    dice and its scale hold the rest of RiffSettings. */
struct RiffOwnSettings
{
    std::array<Step, Limits::maxSteps> steps {};
    Mode mode = Mode::pitch; // the edit page
    u8 pitchForAllSteps = 60;
    u8 durationForAllSteps = 100;
    u8 volumeForAllSteps = 80;
    u8 stepsCount = 16;
    SequencerRange range;
    NoteLength quantization = noteLength1_16;
    double shuffle = 0.0; // percent
    Motion motion = Motion::forward;
    bool tie = false;
    bool sustain = false;
    bool infinity = false;
    u8 infinityTimes = 1; // loops before infinity redraws the riff
    u8 octaveState = 2;
    bool active = true;

    /** The share of a pair of steps that its first step takes, 0.5 to 0.75 for shuffle 0 to 100. */
    static double splitFor (double shuffle) noexcept { return 0.5 + shuffle * 0.25 * 0.01; }
};

/**
    Everything a riff stores, as one value: what the copy between riffs, the undo history and the
    riff element of the XML state carry. Each of them applies it in the order of its own edits (see
    Riff), and none reads or writes the riff's fields one by one.
*/
struct RiffSettings : RiffOwnSettings
{
    DiceSettings dice;
    u8 key = 0;
    u16 scaleTypeId = 4; // Scale::defaultTypeId; 0, no scale, leaves the riff's as it is

    bool operator== (const RiffSettings& other) const noexcept;
    bool operator!= (const RiffSettings& other) const noexcept { return ! operator== (other); }

    /** The same value with every field inside its range: steps as Step::sanitised, counts, lengths,
        percentages, octave state, key and shuffle clamped (a shuffle that is not a number becomes
        0), a range or a dice lane whose end lies below its start closed at its start. The scale
        type id stays: an id no scale has is refused where it is stored. */
    RiffSettings sanitised() const noexcept;
};
} // namespace zarvel
