/*
 * Gives each MIDI-learnable command a fixed byte id, and lists every command with its display name
 * and the kind of controller values it accepts in one constexpr table. A 256-entry table from id
 * to row is built from that list at compile time, so the audio thread can find a command by id in
 * constant time without locks. Static assertions check the table's order and that the numbered
 * families commandAt steps through stay contiguous. Because ids are stored in states and presets,
 * enumerators are only ever appended into gaps, never renumbered.
 */
#pragma once

#include "Types.h"
#include <array>
#include <cstddef>
#include <utility>

namespace zarvel
{
/** The MIDI-learnable commands. The numbers are the keys of the controller map and are stored in
    states and presets, so they never change; the gaps are unused. */
enum class CommandId : u8
{
    // Ids are u8, so they lie in 0..255; the lookup table in Global::detail has one slot for each.
    globalDice = 0,
    selectRiff1 = 1,
    selectRiff2,
    selectRiff3,
    selectRiff4,
    // An explicit value pins the numbers that follow it: riff1Active to riff4Active are 5 to 8.
    riff1Active = 5,
    riff2Active,
    riff3Active,
    riff4Active,
    // allMode is 9; the numbers 10 to 19 name no command.
    allMode = 9,
    motionDirection = 20,
    reverseRiff,
    eraseRiff,
    fitToScale,
    scaleType,
    // keyC is 25, the same value continuing from scaleType (24) would give; the twelve keys run up
    // to keyB at 36.
    keyC = 25,
    keyCSharp,
    keyD,
    keyDSharp,
    keyE,
    keyF,
    keyFSharp,
    keyG,
    keyGSharp,
    keyA,
    keyASharp,
    keyB,
    // rangeStart to sustainNotes take 37 to 44, so modePitch continues at 45.
    rangeStart = 37,
    rangeEnd,
    quantization,
    shuffle,
    steps,
    loop,
    tieNotes,
    sustainNotes,
    modePitch = 45,
    modeDuration,
    modeVelocity,
    modeDensity,
    pitch = 49,
    duration,
    velocity,
    shiftLeft,
    shiftRight,
    transposeDown,
    transposeUp,
    octaveTranspose = 56,
    // The numbers 57 to 69 name no command; lockNotes to diceRangeEnd take 70 to 82, which the
    // explicit 82 restates.
    lockNotes = 70,
    lockSteps,
    lockDice,
    resetLocks,
    diceActiveNotes,
    infinityOnOff,
    infinityFactor,
    densitySteps,
    densityReset,
    rootNotesActive,
    rootNotesCount,
    diceRangeStart,
    diceRangeEnd = 82,
    // The numbers 83 to 99 are unused; the sixteen fast presets take 100 to 115.
    fastPreset1 = 100,
    fastPreset2,
    fastPreset3,
    fastPreset4,
    fastPreset5,
    fastPreset6,
    fastPreset7,
    fastPreset8,
    fastPreset9,
    fastPreset10,
    fastPreset11,
    fastPreset12,
    fastPreset13,
    fastPreset14,
    fastPreset15,
    fastPreset16 = 115
};

/** The command n places after first in its numbered family: commandAt (CommandId::keyC, 2) is
    Key D. */
constexpr CommandId commandAt (CommandId first, int n) noexcept
{
    // There is no range check. commandAt (CommandId::keyC, 2) is 25 + 2 = 27, Key D. An n that
    // leaves the family lands on a neighbouring command or on an unused number, for which
    // findMidiCommand returns null.
    return (CommandId) ((int) first + n);
}

// These fail to compile if an enumerator is added or removed inside one of the families that
// commandAt steps through.
static_assert (commandAt (CommandId::selectRiff1, 3) == CommandId::selectRiff4);
static_assert (commandAt (CommandId::riff1Active, 3) == CommandId::riff4Active);
static_assert (commandAt (CommandId::keyC, 11) == CommandId::keyB);
static_assert (commandAt (CommandId::modePitch, 3) == CommandId::modeDensity);
static_assert (commandAt (CommandId::fastPreset1, 15) == CommandId::fastPreset16);

/** Which controller values reach a command. */
enum class CommandKind : u8
{
    trigger, ///< 127 only; every 127 acts again
    toggle, ///< every value: 64 and up is on
    continuous ///< every value, scaled into the command's range
};

/** One MIDI-learnable command: what the learn boxes, the settings list and the dispatch share. */
struct MidiCommand
{
    CommandId id;
    const char* name;
    CommandKind kind;
};

namespace Global
{
    namespace detail
    {
        /** The rows below as a std::array of their own count. */
        template <size_t count, size_t... i>
        constexpr std::array<MidiCommand, count> rowsArray (const MidiCommand (&rows)[count], std::index_sequence<i...>) noexcept
        {
            // The pack expansion copies each row in order. The outer braces initialise the
            // std::array and the inner ones its underlying array.
            return { { rows[i]... } };
        }

        // count is deduced from the length of the braced list passed in, so adding a row needs no
        // count written anywhere.
        template <size_t count>
        constexpr std::array<MidiCommand, count> rowsArray (const MidiCommand (&rows)[count]) noexcept
        {
            return rowsArray (rows, std::make_index_sequence<count>());
        }
    } // namespace detail

    /** Every command, in id order. What each one does is the dispatcher's table, row for row. A new
        row counts itself: numMidiCommands follows. */
    inline constexpr auto midiCommands = detail::rowsArray ({
        { CommandId::globalDice, "Global Dice", CommandKind::trigger },
        { CommandId::selectRiff1, "Select Riff 1", CommandKind::trigger },
        { CommandId::selectRiff2, "Select Riff 2", CommandKind::trigger },
        { CommandId::selectRiff3, "Select Riff 3", CommandKind::trigger },
        { CommandId::selectRiff4, "Select Riff 4", CommandKind::trigger },
        { CommandId::riff1Active, "Riff 1 Active", CommandKind::toggle },
        { CommandId::riff2Active, "Riff 2 Active", CommandKind::toggle },
        { CommandId::riff3Active, "Riff 3 Active", CommandKind::toggle },
        { CommandId::riff4Active, "Riff 4 Active", CommandKind::toggle },
        { CommandId::allMode, "All Mode", CommandKind::toggle },
        { CommandId::motionDirection, "Motion Direction", CommandKind::continuous },
        { CommandId::reverseRiff, "Reverse Riff", CommandKind::trigger },
        { CommandId::eraseRiff, "Erase Riff", CommandKind::trigger },
        { CommandId::fitToScale, "Fit To Scale", CommandKind::trigger },
        { CommandId::scaleType, "Scale Type", CommandKind::continuous },
        { CommandId::keyC, "Key C", CommandKind::trigger },
        { CommandId::keyCSharp, "Key C#", CommandKind::trigger },
        { CommandId::keyD, "Key D", CommandKind::trigger },
        { CommandId::keyDSharp, "Key D#", CommandKind::trigger },
        { CommandId::keyE, "Key E", CommandKind::trigger },
        { CommandId::keyF, "Key F", CommandKind::trigger },
        { CommandId::keyFSharp, "Key F#", CommandKind::trigger },
        { CommandId::keyG, "Key G", CommandKind::trigger },
        { CommandId::keyGSharp, "Key G#", CommandKind::trigger },
        { CommandId::keyA, "Key A", CommandKind::trigger },
        { CommandId::keyASharp, "Key A#", CommandKind::trigger },
        { CommandId::keyB, "Key B", CommandKind::trigger },
        { CommandId::rangeStart, "Range Start", CommandKind::continuous },
        { CommandId::rangeEnd, "Range End", CommandKind::continuous },
        { CommandId::quantization, "Quantization", CommandKind::continuous },
        { CommandId::shuffle, "Shuffle", CommandKind::continuous },
        { CommandId::steps, "Steps", CommandKind::continuous },
        { CommandId::loop, "Loop", CommandKind::continuous },
        { CommandId::tieNotes, "Tie Notes", CommandKind::toggle },
        { CommandId::sustainNotes, "Sustain Notes", CommandKind::toggle },
        { CommandId::modePitch, "Mode: Pitch", CommandKind::trigger },
        { CommandId::modeDuration, "Mode: Duration", CommandKind::trigger },
        { CommandId::modeVelocity, "Mode: Velocity", CommandKind::trigger },
        { CommandId::modeDensity, "Mode: Density", CommandKind::trigger },
        { CommandId::pitch, "Pitch", CommandKind::continuous },
        { CommandId::duration, "Duration", CommandKind::continuous },
        { CommandId::velocity, "Velocity", CommandKind::continuous },
        { CommandId::shiftLeft, "Shift Left", CommandKind::trigger },
        { CommandId::shiftRight, "Shift Right", CommandKind::trigger },
        { CommandId::transposeDown, "Transpose Down", CommandKind::trigger },
        { CommandId::transposeUp, "Transpose Up", CommandKind::trigger },
        { CommandId::octaveTranspose, "Octave Transpose", CommandKind::continuous },
        { CommandId::lockNotes, "Lock Notes", CommandKind::trigger },
        { CommandId::lockSteps, "Lock Steps", CommandKind::trigger },
        { CommandId::lockDice, "Lock Dice", CommandKind::toggle },
        { CommandId::resetLocks, "Reset Locks", CommandKind::trigger },
        { CommandId::diceActiveNotes, "Dice Active Notes", CommandKind::continuous },
        { CommandId::infinityOnOff, "Infinity On/Off", CommandKind::toggle },
        { CommandId::infinityFactor, "Infinity Factor", CommandKind::continuous },
        { CommandId::densitySteps, "Density Steps", CommandKind::continuous },
        { CommandId::densityReset, "Density Reset", CommandKind::trigger },
        { CommandId::rootNotesActive, "Root Notes Active", CommandKind::toggle },
        { CommandId::rootNotesCount, "Root Notes Count", CommandKind::continuous },
        { CommandId::diceRangeStart, "Dice Range Start", CommandKind::continuous },
        { CommandId::diceRangeEnd, "Dice Range End", CommandKind::continuous },
        { CommandId::fastPreset1, "Fast Preset 1", CommandKind::trigger },
        { CommandId::fastPreset2, "Fast Preset 2", CommandKind::trigger },
        { CommandId::fastPreset3, "Fast Preset 3", CommandKind::trigger },
        { CommandId::fastPreset4, "Fast Preset 4", CommandKind::trigger },
        { CommandId::fastPreset5, "Fast Preset 5", CommandKind::trigger },
        { CommandId::fastPreset6, "Fast Preset 6", CommandKind::trigger },
        { CommandId::fastPreset7, "Fast Preset 7", CommandKind::trigger },
        { CommandId::fastPreset8, "Fast Preset 8", CommandKind::trigger },
        { CommandId::fastPreset9, "Fast Preset 9", CommandKind::trigger },
        { CommandId::fastPreset10, "Fast Preset 10", CommandKind::trigger },
        { CommandId::fastPreset11, "Fast Preset 11", CommandKind::trigger },
        { CommandId::fastPreset12, "Fast Preset 12", CommandKind::trigger },
        { CommandId::fastPreset13, "Fast Preset 13", CommandKind::trigger },
        { CommandId::fastPreset14, "Fast Preset 14", CommandKind::trigger },
        { CommandId::fastPreset15, "Fast Preset 15", CommandKind::trigger },
        { CommandId::fastPreset16, "Fast Preset 16", CommandKind::trigger },
    });

    // This follows the row list, so loops over midiCommands and this count cannot disagree.
    inline constexpr int numMidiCommands = (int) midiCommands.size();

    namespace detail
    {
        // Strictly ascending rules out both out-of-order rows and repeated ids, so makeCommandRows
        // never writes one slot twice.
        constexpr bool commandIdsAscend()
        {
            for (size_t i = 1; i < midiCommands.size(); ++i)
                if (midiCommands[i - 1].id >= midiCommands[i].id)
                    return false;

            return true;
        }

        /** Row of each byte value in midiCommands, or -1. */
        constexpr std::array<i8, 256> makeCommandRows()
        {
            std::array<i8, 256> rows {};

            // Every slot starts at -1, so bytes in the gaps and above 115 report no command.
            for (auto& row : rows)
                row = -1;

            // Each row index is stored as i8, which holds only while the table stays within 128
            // rows.
            for (size_t i = 0; i < midiCommands.size(); ++i)
                rows[(size_t) midiCommands[i].id] = (i8) i;

            return rows;
        }

        // The compiler builds this table, so nothing runs at startup and the audio thread only
        // reads constant data.
        inline constexpr auto commandRows = makeCommandRows();
    } // namespace detail

    static_assert (detail::commandIdsAscend(), "the commands are listed once each, in id order");

    /** The row of the command with this id in midiCommands, or -1. Lock-free and constant time,
        for the audio thread. */
    constexpr int findMidiCommandRow (int id) noexcept
    {
        // The int argument is range-checked before indexing. findMidiCommandRow (25) is 15, keyC's
        // row after the 15 rows for ids 0 to 24. findMidiCommandRow (10) is -1, and 300 or -1 give
        // -1 without touching the table.
        return id >= 0 && id < (int) detail::commandRows.size() ? detail::commandRows[(size_t) id] : -1;
    }

    /** The command with this id, or null. */
    constexpr const MidiCommand* findMidiCommand (int id) noexcept
    {
        // An id with no row gives nullptr rather than a row, so each caller must check the result
        // before using it.
        const int row = findMidiCommandRow (id);
        return row >= 0 ? &midiCommands[(size_t) row] : nullptr;
    }
} // namespace Global
} // namespace zarvel
