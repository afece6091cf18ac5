#include "FileWriteFaults.h"
#include "MidiFileSupport.h"
#include "TestSupport.h"
#include "RiffSupport.h"
#include "Processor.h"
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

using namespace zarvel;

using Lines = std::vector<std::string>;

namespace
{
Step exportedNote (int pitch, u8 duration = 100, u8 volume = 100, u8 density = 1)
{
    Step s;
    s.initialized = 1;
    s.pitch = pitch;
    s.duration = duration;
    s.volume = volume;
    s.density = density;
    return s;
}

/** The pattern of the first edge case: 16 "1/16" steps at pitch 60, full length and volume. */
void makeSixteenNotes (Riff& riff)
{
    for (int i = 0; i < 16; ++i)
        zt::step (riff, i) = exportedNote (60);
}

Lines sixteenNoteLines()
{
    Lines lines { "0 tempo 500000", "0 on 60 127" };

    for (int k = 1; k < 16; ++k)
    {
        lines.push_back (std::to_string (240 * k) + " off 60 0");
        lines.push_back (std::to_string (240 * k) + " on 60 127");
    }

    lines.push_back ("3840 off 60 0");
    return lines;
}

/** Files are written the way the user gets them: by the manager, from the selected riff or, in
        all mode, from every active riff. */
struct MidiExport : ::testing::Test
{
    ~MidiExport() override { zt::drainMessages(); }

    zt::ScopedUserFolder user;
    Processor processor;
    Manager& manager = processor.manager;
    Riff& riff = *manager.sequencers[0];
    zt::ScratchFolder scratch;

    /** Steps from a pattern: "62" a note, "62d3" a note of density 3, "s62" a silent note,
            "-" an empty step. The range covers the pattern. */
    void place (const std::vector<std::string>& pattern, u8 duration = 100)
    {
        for (size_t i = 0; i < pattern.size(); ++i)
        {
            const juce::String text (pattern[i]);

            if (text == "-")
                continue;

            const bool silent = text.startsWith ("s");
            const auto body = silent ? text.substring (1) : text;
            auto s = exportedNote (body.upToFirstOccurrenceOf ("d", false, false).getIntValue(), duration);

            if (body.contains ("d"))
                s.density = (u8) body.fromFirstOccurrenceOf ("d", false, false).getIntValue();

            s.active = silent ? 0 : 1;
            zt::step (riff, i) = s;
        }

        riff.setRange ({ 0, (u8) (pattern.size() - 1) });
    }

    /** Exports the riff alone into a real file, reads it back and returns its lines. */
    Lines exportRiff (double bpm = 120.0)
    {
        const auto file = scratch.file ("riff.mid");
        processor.playhead.bpm = bpm;
        EXPECT_TRUE (manager.exportToMidiFile (file));

        const auto read = zt::readMidiFile (file);
        EXPECT_TRUE (read.ok);
        EXPECT_EQ (read.format, 0);
        EXPECT_EQ (read.midi.getTimeFormat(), zt::midiFileTicksPerQuarterNote);

        EXPECT_EQ (read.midi.getNumTracks(), 1);
        return zt::describeFileTrack (file);
    }

    /** The note events alone, after the tempo event that every one-riff file starts with. */
    Lines exportNotes()
    {
        auto lines = exportRiff();

        if (lines.empty() || lines.front() != "0 tempo 500000")
        {
            ADD_FAILURE() << "no tempo event first";
            return lines;
        }

        lines.erase (lines.begin());
        return lines;
    }
};
}

TEST_F (MidiExport, SixteenNotesAtOneTwentyBpm)
{
    makeSixteenNotes (riff);
    EXPECT_EQ (exportRiff(), sixteenNoteLines());

    // The bytes as a standard reader sees them: format 0, one track, 960 ticks per quarter note,
    // the tempo first, and the track closed by an end-of-track event.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (scratch.file ("riff.mid").loadFileAsData (bytes));
    const auto* b = static_cast<const u8*> (bytes.getData());
    const std::vector<u8> header (b, b + 14);
    EXPECT_EQ (header, (std::vector<u8> { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x03, 0xc0 }));
    const std::vector<u8> tempo (b + 22, b + 29);
    EXPECT_EQ (tempo, (std::vector<u8> { 0, 0xff, 0x51, 3, 0x07, 0xa1, 0x20 }));
    const std::vector<u8> tail (b + bytes.getSize() - 3, b + bytes.getSize());
    EXPECT_EQ (tail, (std::vector<u8> { 0xff, 0x2f, 0 }));
}

TEST_F (MidiExport, TempoEventFromBpm)
{
    // A tempo that is not above zero never reaches the division; the event has three bytes.
    const struct
    {
        double bpm;
        int microseconds;
    } cases[] {
        { 120.0, 500000 }, { 90.0, 666667 }, { 140.0, 428571 }, { 0.0, 500000 }, { -30.0, 500000 }, { std::nan (""), 500000 }, { 1.0, 0xffffff }, { 1.0e9, 1 }
    };

    zt::step (riff, 0) = exportedNote (60);

    for (const auto& c : cases)
    {
        const auto lines = exportRiff (c.bpm);
        ASSERT_FALSE (lines.empty());
        EXPECT_EQ (lines.front(), "0 tempo " + std::to_string (c.microseconds)) << "bpm " << c.bpm;
    }
}

TEST_F (MidiExport, VelocityFromVolume)
{
    const struct
    {
        u8 volume;
        int velocity;
    } cases[] { { 0, 0 }, { 10, 13 }, { 50, 64 }, { 80, 102 }, { 100, 127 } };

    for (size_t i = 0; i < std::size (cases); ++i)
        zt::step (riff, i) = exportedNote (60 + (int) i, 100, cases[i].volume);

    riff.setRange ({ 0, (u8) (std::size (cases) - 1) });
    const auto lines = exportNotes();
    Lines ons;

    for (const auto& line : lines)
        if (line.find (" on ") != std::string::npos)
            ons.push_back (line);

    ASSERT_EQ (ons.size(), std::size (cases));

    for (size_t i = 0; i < std::size (cases); ++i)
        EXPECT_EQ (ons[i], std::to_string (240 * i) + " on " + std::to_string (60 + i) + " " + std::to_string (cases[i].velocity))
            << "volume " << (int) cases[i].volume;
}

TEST_F (MidiExport, NoteLengths)
{
    // A note on the second step of a pair: its start shows the first step's length.
    const struct
    {
        NoteLength length;
        double shuffle;
        u8 duration;
        int on, off;
    } cases[] {
        { noteLength1_16, 0.0, 100, 240, 480 },
        { noteLength1_16, 0.0, 50, 240, 360 },
        { noteLength1_16, 0.0, 0, 240, 241 }, // duration 0 still sounds, for one tick
        { noteLength1_8T, 0.0, 100, 320, 640 },
        { noteLength1_1, 0.0, 25, 3840, 4800 },
        { noteLength1_64, 100.0, 100, 90, 120 },
        { noteLength1_64, 100.0, 1, 90, 91 }, // 0.3 ticks would round to a note of no length
    };

    for (const auto& c : cases)
    {
        riff.setQuantization (c.length);
        riff.setShuffle (c.shuffle);
        place ({ "-", "60" }, c.duration);

        EXPECT_EQ (exportNotes(), (Lines { std::to_string (c.on) + " on 60 127", std::to_string (c.off) + " off 60 0" }))
            << "length " << (int) c.length << ", shuffle " << c.shuffle << ", duration " << (int) c.duration;
    }
}

TEST_F (MidiExport, ShuffleSplitsPairsFromRangeStart)
{
    const struct
    {
        double shuffle;
        std::vector<int> starts;
    } cases[] {
        { 0.0, { 0, 240, 480, 720, 960, 1200, 1440 } },
        { 100.0, { 0, 360, 480, 840, 960, 1320, 1440 } },
        { 50.0, { 0, 300, 480, 780, 960, 1260, 1440 } },
    };

    for (const auto& c : cases)
    {
        riff.setShuffle (c.shuffle);

        // The range starts on an odd step: the pairs still begin at its start.
        for (int i = 3; i <= 8; ++i)
            zt::step (riff, i) = exportedNote (60 + i);

        riff.setRange ({ 3, 8 });
        Lines expected;

        for (size_t k = 0; k < 6; ++k)
        {
            if (k > 0)
                expected.push_back (std::to_string (c.starts[k]) + " off " + std::to_string (62 + k) + " 0");

            expected.push_back (std::to_string (c.starts[k]) + " on " + std::to_string (63 + k) + " 127");
        }

        expected.push_back (std::to_string (c.starts[6]) + " off 68 0");
        EXPECT_EQ (exportNotes(), expected) << "shuffle " << c.shuffle;
    }
}

TEST_F (MidiExport, FullLengthNotesEndBeforeTheNextStarts)
{
    // Step lengths with no exact binary value: a note-off computed a hair late would follow the
    // next note-on of the same pitch in the file and end that note at once.
    riff.setShuffle (5.3);

    for (int i = 0; i < 16; ++i)
        zt::step (riff, i) = exportedNote (60);

    const auto lines = exportNotes();
    ASSERT_EQ (lines.size(), 32u);

    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_NE (lines[i].find (i % 2 == 0 ? " on " : " off "), std::string::npos) << i << ": " << lines[i];
}

TEST_F (MidiExport, TieSustainAndDensity)
{
    const struct
    {
        const char* name;
        bool tie, sustain;
        u8 duration;
        std::vector<std::string> pattern;
        Lines expected;
    } cases[] {
        { "no tie: every step its own note", false, false, 100, { "62", "62" }, { "0 on 62 127", "240 off 62 0", "240 on 62 127", "480 off 62 0" } },
        { "tie merges equal pitches", true, false, 100, { "62", "62", "62", "64" }, { "0 on 62 127", "720 off 62 0", "720 on 64 127", "960 off 64 0" } },
        { "a tied note ends with its last step", true, false, 50, { "62", "62" }, { "0 on 62 127", "480 off 62 0" } },
        { "a silent note breaks a tie", true, false, 100, { "62", "s62", "62" }, { "0 on 62 127", "240 off 62 0", "480 on 62 127", "720 off 62 0" } },
        { "sustain lasts through silent steps", false, true, 50, { "60", "-", "-" }, { "0 on 60 127", "720 off 60 0" } },
        { "sustain ends at the next note", false, true, 50, { "60", "-", "s64", "64" }, { "0 on 60 127", "720 off 60 0", "720 on 64 127", "960 off 64 0" } },
        { "no tie right after a sustained step", true, true, 100, { "62", "62", "-", "62" }, { "0 on 62 127", "720 off 62 0", "720 on 62 127", "960 off 62 0" } },
        { "density fills the step", false, false, 50, { "60d3" }, { "0 on 60 127", "80 off 60 0", "80 on 60 127", "160 off 60 0", "160 on 60 127", "240 off 60 0" } },
        { "sustain repeats the held density", false, true, 100, { "60d2", "-" }, { "0 on 60 127", "120 off 60 0", "120 on 60 127", "240 off 60 0", "240 on 60 127", "360 off 60 0", "360 on 60 127", "480 off 60 0" } },
        { "tie repeats the held density", true, false, 100, { "60d2", "60" }, { "0 on 60 127", "120 off 60 0", "120 on 60 127", "240 off 60 0", "240 on 60 127", "360 off 60 0", "360 on 60 127", "480 off 60 0" } },
    };

    for (const auto& c : cases)
    {
        for (auto& s : zt::fields (riff).steps)
            s = Step();

        riff.setTie (c.tie);
        riff.setSustain (c.sustain);
        place (c.pattern, c.duration);
        EXPECT_EQ (exportNotes(), c.expected) << c.name;
    }
}

TEST_F (MidiExport, OneForwardPassOverTheRange)
{
    // Motion and octave state play no part; steps outside the range stay out.
    for (int i = 0; i < 8; ++i)
        zt::step (riff, i) = exportedNote (60 + i);

    riff.setRange ({ 2, 4 });
    riff.setMotion (Motion::backwards);
    riff.setOctaveState (4, false);

    EXPECT_EQ (exportNotes(), (Lines { "0 on 62 127", "240 off 62 0", "240 on 63 127", "480 off 63 0", "480 on 64 127", "720 off 64 0" }));

    // Events already in the sequence stay, and the pass is added after them.
    juce::MidiMessageSequence sequence;
    sequence.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 1), 0.0);
    riff.getMidiMessageSequence (sequence);
    EXPECT_EQ (zt::describe (sequence).front(), "0 on 40 1");
    EXPECT_EQ (sequence.getNumEvents(), 7);

    // A range with its start above its end (written around the setters) adds nothing.
    zt::fields (riff).range = { 5, 4 };
    riff.getMidiMessageSequence (sequence);
    EXPECT_EQ (sequence.getNumEvents(), 7);

    // An empty riff has nothing to say.
    juce::MidiMessageSequence empty;
    Riff blank { processor.playhead, 1 };
    blank.getMidiMessageSequence (empty);
    EXPECT_EQ (empty.getNumEvents(), 0);
}

TEST_F (MidiExport, AllModeMergesActiveRiffsIntoOneTrack)
{
    for (u8 i = 0; i < 4; ++i)
    {
        auto& r = *manager.sequencers[i];
        for (int k = 0; k < 4; ++k)
            zt::step (r, k) = exportedNote (48 + 12 * i);
    }

    auto& riffs = manager.sequencers;
    riffs[0]->setActive (false);
    riffs[2]->setActive (false);
    riffs[1]->setQuantization (noteLength1_8);
    riffs[1]->setRange ({ 0, 1 });
    riffs[1]->setDurationForAllSteps (50);
    riffs[3]->setRange ({ 0, 3 });
    manager.setAllMode (true);
    processor.playhead.bpm = 90.0;

    const auto file = scratch.file ("all.mid");
    ASSERT_TRUE (manager.exportToMidiFile (file));
    const auto read = zt::readMidiFile (file);
    ASSERT_TRUE (read.ok);
    EXPECT_EQ (read.format, 1);
    EXPECT_EQ (read.midi.getTimeFormat(), 960);
    ASSERT_EQ (read.midi.getNumTracks(), 1);

    // Every riff on channel 1, no tempo event; at equal ticks the earlier riff comes first.
    EXPECT_EQ (zt::describeFileTrack (file),
               (Lines { "0 on 60 127", "0 on 84 127",
                        "240 off 60 0", "240 off 84 0", "240 on 84 127",
                        "480 on 60 127", "480 off 84 0", "480 on 84 127",
                        "720 off 60 0", "720 off 84 0", "720 on 84 127",
                        "960 off 84 0" }));

    // Riffs that play the same pitch are merged as they are, nothing added between them.
    riffs[1]->setPitchForAllSteps (84);
    riffs[1]->setQuantization (noteLength1_16); // pairs of 300 and 180 ticks, notes of half a step
    riffs[1]->setShuffle (50.0);
    ASSERT_TRUE (manager.exportToMidiFile (file));
    EXPECT_EQ (zt::describeFileTrack (file),
               (Lines { "0 on 84 127", "0 on 84 127", "150 off 84 0", "240 off 84 0", "240 on 84 127", "300 on 84 127",
                        "390 off 84 0", "480 off 84 0", "480 on 84 127", "720 off 84 0", "720 on 84 127", "960 off 84 0" }));

    // No active riff: still a file, with one empty track.
    riffs[1]->setActive (false);
    riffs[3]->setActive (false);
    ASSERT_TRUE (manager.exportToMidiFile (file));
    const auto empty = zt::readMidiFile (file);
    ASSERT_TRUE (empty.ok);
    EXPECT_EQ (empty.format, 1);
    ASSERT_EQ (empty.midi.getNumTracks(), 1);
    EXPECT_TRUE (zt::describeFileTrack (file).empty());
}

TEST_F (MidiExport, SelectedRiffAloneAndInactiveGivesTheTempoTrackOnly)
{
    zt::step (riff, 0) = exportedNote (40);
    auto& third = *manager.sequencers[2];
    zt::step (third, 1) = exportedNote (70);
    manager.setSelectedRiff (2);

    EXPECT_EQ (exportRiff(), (Lines { "0 tempo 500000", "240 on 70 127", "480 off 70 0" }));

    // A standard MIDI file of format 0 has exactly one track: here it holds the tempo alone.
    third.setActive (false);
    EXPECT_EQ (exportRiff(), (Lines { "0 tempo 500000" }));
}

TEST_F (MidiExport, FailedExportKeepsTheOldFileAndSaysSo)
{
    makeSixteenNotes (riff);
    const auto target = scratch.file ("keep.mid");
    ASSERT_TRUE (target.replaceWithText ("the user's old file"));

    {
        zt::ScopedFileSizeLimit full (64);
        EXPECT_FALSE (manager.exportToMidiFile (target));
    }

    EXPECT_EQ (target.loadFileAsString(), "the user's old file");
    EXPECT_EQ (zt::fileNamesIn (scratch.folder), juce::StringArray ("keep.mid")) << "no temporary file is left behind";

    // A folder at the target, or a file where the folder should be.
    const auto folder = scratch.file ("folder.mid");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    EXPECT_FALSE (manager.exportToMidiFile (folder));
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_FALSE (manager.exportToMidiFile (target.getChildFile ("inside.mid")));
    EXPECT_FALSE (manager.exportToMidiFile (juce::File()));
    EXPECT_EQ (target.loadFileAsString(), "the user's old file");

    // A longer old file is replaced, not written over.
    ASSERT_TRUE (target.replaceWithText (juce::String::repeatedString ("old ", 5000)));
    ASSERT_TRUE (manager.exportToMidiFile (target));
    EXPECT_EQ (zt::describeFileTrack (target), sixteenNoteLines());
}

TEST_F (MidiExport, WaitsForTheRiffLock)
{
    zt::step (riff, 0) = exportedNote (60);
    std::atomic<bool> locked { false }, release { false }, done { false };

    std::thread holder ([&] {
        const juce::ScopedLock sl (riff.getLock());
        locked = true;

        while (! release)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    });

    while (! locked)
        std::this_thread::yield();

    std::thread exporter ([&] {
        juce::MidiMessageSequence sequence;
        riff.getMidiMessageSequence (sequence);
        done = true;
    });

    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    EXPECT_FALSE (done);
    release = true;
    holder.join();
    exporter.join();
    EXPECT_TRUE (done);
}

// Writes the sixteen-note file for tests/scripts/check_midi_file.py, which reads it with another
// MIDI library. Runs only when the check names the file.
TEST (MidiFileCheck, WritesSixteenNoteFile)
{
    const char* path = std::getenv ("ZARVEL_MIDI_CHECK_FILE");

    if (path == nullptr || *path == 0)
        GTEST_SKIP() << "ZARVEL_MIDI_CHECK_FILE is not set";

    zt::ScopedUserFolder user;
    Processor processor;
    makeSixteenNotes (*processor.manager.sequencers[0]);
    processor.playhead.bpm = 120.0;
    ASSERT_TRUE (processor.manager.exportToMidiFile (juce::File (juce::String::fromUTF8 (path))));
    zt::drainMessages();
}
