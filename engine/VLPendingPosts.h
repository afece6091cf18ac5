#pragma once

#include "VLTypes.h"
#include <array>
#include <juce_core/juce_core.h>

/**
    The notifications of a riff edit (its own, its dice's and its scale's), recorded in order while
    the edit holds the riff lock and posted once it has let go: posting allocates, and the audio
    thread may be waiting for that lock. A fixed log, so recording never allocates; the largest
    edit, an undo of a whole riff, records fewer than a hundred.
*/
struct VLPendingPosts
{
    enum Kind : u8
    {
        // Riff
        mode, pattern, step, stepsCount, range, quantization, shuffle, motion, sustain, tie,
        infinity, infinityTimes, octaveState, active,
        pitchForAll, durationForAll, volumeForAll,   // value: the value posted
        forAllValues,                                // value: 1 when a pattern update goes first

        // Dice
        diceLockPitch, diceLockDuration, diceLockVolume, diceLockDensity,
        dicePitch, diceDuration, diceVolume, diceDensity,
        diceActiveNotes, diceRootNotes, diceRootNotesOn, diceDensitySteps,

        // Scale
        scaleKey, scaleType
    };

    struct Item
    {
        Kind kind;
        u8 value;   // the step of a step post, the value of a for-all post
    };

    static constexpr int capacity = 160;

    void add (Kind kind, u8 value = 0) noexcept
    {
        jassert (count < capacity);

        if (count < capacity)
            items[(size_t) count++] = { kind, value };
    }

    const Item* begin() const noexcept { return items.data(); }
    const Item* end() const noexcept   { return items.data() + count; }

    std::array<Item, capacity> items;
    int count = 0;
};
