/*
 * Checks the fixed tables in Global by exact counts and spot values: the MIDI command ids with
 * their gaps, names and order, the 57 factory scales, the note-length factors and the preset tag
 * name.
 */
#include "Global.h"
#include <gtest/gtest.h>

using namespace zarvel;

TEST (GlobalTables, CommandIdsAreTheFixedSetWithItsGaps)
{
    std::set<int> ids;
    for (auto& c : Global::midiCommands)
        ids.insert ((int) c.id);

    // The 76 ids are 10 in 0-9, 37 in 20-56, 13 in 70-82 and 16 in 100-115. The loop below checks
    // every id up to 255, so an id in a gap fails both in the table and through findMidiCommand.
    ASSERT_EQ (ids.size(), 76u);

    for (int id = 0; id < 256; ++id)
    {
        const bool expected = id <= 9 || (id >= 20 && id <= 56) || (id >= 70 && id <= 82) || (id >= 100 && id <= 115);
        EXPECT_EQ (ids.count (id) == 1, expected) << id;
        EXPECT_EQ (Global::findMidiCommand (id) != nullptr, expected) << id;
    }
}

TEST (GlobalTables, CommandNamesInOrder)
{
    const std::vector<std::pair<int, const char*>> spots {
        { 0, "Global Dice" }, { 9, "All Mode" }, { 20, "Motion Direction" }, { 26, "Key C#" }, { 42, "Loop" }, { 48, "Mode: Density" }, { 56, "Octave Transpose" }, { 70, "Lock Notes" }, { 75, "Infinity On/Off" }, { 82, "Dice Range End" }, { 100, "Fast Preset 1" }, { 115, "Fast Preset 16" }
    };

    for (auto& [id, name] : spots)
        EXPECT_STREQ (Global::findMidiCommand (id)->name, name) << id;

    EXPECT_EQ ((int) Global::midiCommands.front().id, 0);
    // Index 10 holds id 20 because ids 0-9 fill the first ten entries.
    EXPECT_EQ ((int) Global::midiCommands[10].id, 20);
    EXPECT_EQ ((int) Global::midiCommands.back().id, 115);

    // Strictly rising ids also rule out duplicates.
    for (size_t i = 1; i < Global::midiCommands.size(); ++i)
        EXPECT_LT ((int) Global::midiCommands[i - 1].id, (int) Global::midiCommands[i].id);
}

TEST (GlobalTables, FactoryScales)
{
    ASSERT_EQ (Global::factoryScales.size(), 57u);

    for (size_t i = 0; i < Global::factoryScales.size(); ++i)
    {
        const auto& s = Global::factoryScales[i];
        // Scale ids are 1-based, which is why notes (id) reads entry id - 1.
        EXPECT_EQ (s.id, i + 1);
        EXPECT_EQ (s.notes.count (0), 1u) << s.name; // every scale holds its key
        // Notes are pitch classes below 12; a set's last element is its largest.
        EXPECT_LT (*s.notes.rbegin(), 12) << s.name;
    }

    const auto notes = [] (int id) { return Global::factoryScales[(size_t) id - 1].notes; };
    EXPECT_EQ (Global::factoryScales[0].name, "Chromatic");
    EXPECT_EQ (notes (1).size(), 12u);
    EXPECT_EQ (Global::factoryScales[3].name, "Minor");
    EXPECT_EQ (notes (4), (std::set<u8> { 0, 2, 3, 5, 7, 8, 10 }));
    EXPECT_EQ (Global::factoryScales[18].name, "Spanish - Gypsy");
    EXPECT_EQ (Global::factoryScales[38].name, "Six-Tone Symetrical");
    EXPECT_EQ (Global::factoryScales[56].name, "Minor Augmented");
    EXPECT_EQ (notes (57), (std::set<u8> { 0, 3, 8, 10 }));

    // The sixth chords hold class 8, not 9.
    for (int id : { 50, 51 })
    {
        EXPECT_EQ (notes (id).count (8), 1u);
        EXPECT_EQ (notes (id).count (9), 0u);
    }

    // Duplicate sets under different names all stay.
    for (auto [a, b] : { std::pair { 12, 30 }, { 16, 25 }, { 19, 21 }, { 28, 34 } })
        EXPECT_EQ (notes (a), notes (b));
}

TEST (GlobalTables, NoteFactorsAndPresetTag)
{
    // Odd indices hold plain halvings from 1/2 to 1/64; each even index from 2 on is the triplet
    // of the entry before it, e.g. 1/6 = 1/4 * 2/3.
    const double expected[] { 1, 1.0 / 2, 1.0 / 3, 1.0 / 4, 1.0 / 6, 1.0 / 8, 1.0 / 12, 1.0 / 16, 1.0 / 24, 1.0 / 32, 1.0 / 48, 1.0 / 64 };

    for (size_t i = 0; i < 12; ++i)
        EXPECT_DOUBLE_EQ (Global::noteFactors[i], expected[i]);

    // A triplet length is two thirds of the plain length above it.
    for (size_t i : { 2u, 4u, 6u, 8u, 10u })
        EXPECT_DOUBLE_EQ (Global::noteFactors[i], Global::noteFactors[i - 1] * 2.0 / 3.0);

    EXPECT_EQ (Global::presetTagName, "KestravaZarvel_Preset");
}
