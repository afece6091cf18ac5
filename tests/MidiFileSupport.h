#pragma once

#include "Types.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <cstring>
#include <string>
#include <vector>

namespace zt
{
using namespace zarvel;

/** Reading helpers for the MIDI files the plug-in exports (Manager::exportToMidiFile writes them). */
constexpr int midiFileTicksPerQuarterNote = 960;

struct ReadBack
{
    bool ok = false;
    int format = -1;
    juce::MidiFile midi;
};

inline ReadBack readMidiFile (const juce::File& file)
{
    ReadBack r;
    juce::FileInputStream in (file);

    if (in.openedOk())
        r.ok = r.midi.readFrom (in, false, &r.format);

    return r;
}

/** A track as readable lines: "<tick> on <pitch> <velocity>", "<tick> off <pitch> <velocity>",
        "<tick> tempo <microseconds>", anything else as "<tick> other". A note event on a channel
        other than 1 gets " ch<channel>" appended. The end-of-track event is left out. */
inline std::vector<std::string> describe (const juce::MidiMessageSequence& track)
{
    std::vector<std::string> lines;

    for (auto* holder : track)
    {
        const auto& m = holder->message;
        auto line = std::to_string (juce::roundToInt (m.getTimeStamp())) + " ";

        if (m.isEndOfTrackMetaEvent())
            continue;

        if (m.isNoteOn (true) || m.isNoteOff (false))
        {
            line += std::string (m.isNoteOn (true) ? "on " : "off ") + std::to_string (m.getNoteNumber())
                + " " + std::to_string ((int) m.getVelocity());

            if (m.getChannel() != 1)
                line += " ch" + std::to_string (m.getChannel());
        }
        else if (m.isTempoMetaEvent())
        {
            line += "tempo " + std::to_string (juce::roundToInt (m.getTempoSecondsPerQuarterNote() * 1.0e6));
        }
        else
        {
            line += "other";
        }

        lines.push_back (line);
    }

    return lines;
}

/** The file's first track as lines like those of describe, read straight from the bytes in the
        order in which they stand in the file (juce::MidiFile::readFrom sorts note-offs ahead of
        note-ons at equal ticks, which would hide an order fault). A file that is not well formed
        gives a line saying what is wrong; a file without a track gives no lines. */
inline std::vector<std::string> describeFileTrack (const juce::File& file)
{
    juce::MemoryBlock block;

    if (! file.loadFileAsData (block))
        return { "unreadable" };

    const auto* b = static_cast<const u8*> (block.getData());
    const size_t size = block.getSize();
    const auto be32 = [b] (size_t at) { return (size_t) b[at] << 24 | (size_t) b[at + 1] << 16 | (size_t) b[at + 2] << 8 | b[at + 3]; };

    if (size < 14 || std::memcmp (b, "MThd", 4) != 0)
        return { "no header" };

    size_t pos = 8 + be32 (4);

    if (pos + 8 > size || std::memcmp (b + pos, "MTrk", 4) != 0)
        return {};

    const size_t end = pos + 8 + be32 (pos + 4);
    pos += 8;

    if (end > size)
        return { "track runs past the end of the file" };

    std::vector<std::string> lines;
    long tick = 0;
    u8 status = 0;
    bool ended = false;

    const auto readLength = [&] {
        size_t value = 0;

        for (int i = 0; i < 4 && pos < end; ++i)
        {
            const u8 c = b[pos++];
            value = (value << 7) | (c & 0x7fu);

            if ((c & 0x80) == 0)
                break;
        }

        return value;
    };

    while (pos < end && ! ended)
    {
        tick += (long) readLength();

        if (pos < end && (b[pos] & 0x80) != 0)
            status = b[pos++];

        const auto time = std::to_string (tick) + " ";

        if (status == 0xff)
        {
            if (pos >= end)
                break;

            const u8 type = b[pos++];
            const size_t length = readLength();

            if (pos + length > end)
                break;

            if (type == 0x2f)
                ended = true;
            else if (type == 0x51 && length == 3)
                lines.push_back (time + "tempo " + std::to_string ((int) b[pos] << 16 | (int) b[pos + 1] << 8 | b[pos + 2]));
            else
                lines.push_back (time + "meta");

            pos += length;
            continue;
        }

        const int kind = status & 0xf0;

        if (kind != 0x80 && kind != 0x90)
        {
            lines.push_back (time + "unexpected status " + std::to_string (status));
            return lines;
        }

        if (pos + 2 > end)
            break;

        auto line = time + (kind == 0x90 ? "on " : "off ") + std::to_string (b[pos]) + " " + std::to_string (b[pos + 1]);
        pos += 2;

        if ((status & 0x0f) != 0)
            line += " ch" + std::to_string ((status & 0x0f) + 1);

        lines.push_back (line);
    }

    if (! ended || pos != end)
        lines.push_back ("track not closed by its end-of-track event");

    return lines;
}

/** A scratch folder, removed with its files when it goes out of scope. */
struct ScratchFolder
{
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("zarvel-midi", "");
};
}
