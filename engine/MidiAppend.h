#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <cstring>
#include <limits>

namespace zarvel
{
/**
    Adding to a juce::MidiBuffer in time order, for the audio thread. addEvent walks the buffer
    from its start to find the place of each new event and then opens a gap there; the riffs make
    their events in time order, and their blocks reach the host's buffer in order too, so the place
    is almost always the end. There these write the bytes directly, in the buffer's own layout (the
    time, the size and the message of each event in turn, which the unit tests hold to addEvent's);
    anywhere else they leave the work to JUCE. Either way the buffer ends up byte for byte as
    addEvent and addEvents would leave it, and grows by the same rule.

    Every event a buffer holds is one that addEvent stored, cut to its message's length, and
    addEvent stores it again unchanged: events copy from buffer to buffer as they are.
*/
namespace MidiAppend
{
    /** The time of the first event of a buffer that holds one, read from its bytes. */
    inline int firstTime (const juce::MidiBuffer& buffer) noexcept
    {
        jassert (! buffer.data.isEmpty());
        return juce::readUnaligned<juce::int32> (buffer.data.begin());
    }

    /** The time of the last event of a buffer that holds one: getLastEventTime, inline. */
    inline int lastTime (const juce::MidiBuffer& buffer) noexcept
    {
        jassert (! buffer.data.isEmpty());
        constexpr int headerSize = (int) (sizeof (juce::int32) + sizeof (juce::uint16));
        const auto* event = buffer.data.begin();
        const auto* end = buffer.data.end();

        for (;;)
        {
            const auto* next = event + headerSize + juce::readUnaligned<juce::uint16> (event + sizeof (juce::int32));

            if (next >= end)
                return juce::readUnaligned<juce::int32> (event);

            event = next;
        }
    }

    /** True when an event at sample would go after every event the buffer holds. */
    inline bool goesLast (const juce::MidiBuffer& buffer, int sample) noexcept
    {
        return buffer.data.isEmpty() || lastTime (buffer) <= sample;
    }

    /** Writes an event of size bytes at sample after every event the buffer holds: what
        buffer.addEvent (bytes, size, sample) does when goesLast (buffer, sample), for a message
        addEvent stores whole. */
    inline void append (juce::MidiBuffer& buffer, const juce::uint8* bytes, int size, int sample)
    {
        jassert (size > 0 && size <= 0xffff && goesLast (buffer, sample));

        constexpr int headerSize = (int) (sizeof (juce::int32) + sizeof (juce::uint16));
        const auto time = (juce::int32) sample;
        const auto length = (juce::uint16) size;
        juce::uint8 event[headerSize + 3];
        std::memcpy (event, &time, sizeof (time));
        std::memcpy (event + sizeof (time), &length, sizeof (length));

        if (size <= 3)
        {
            std::memcpy (event + headerSize, bytes, (size_t) size);
            buffer.data.addArray (static_cast<const juce::uint8*> (event), headerSize + size);
        }
        else
        {
            buffer.data.addArray (static_cast<const juce::uint8*> (event), headerSize);
            buffer.data.addArray (bytes, size);
        }
    }

    /** dest.addEvents (source, 0, -1, 0) for each of the count sources in turn. Each of those
        calls looks for every event's place from the start of dest; here sources that follow one
        another in time go on the end, and others are merged in one pass by time into scratch,
        earlier sources first among events of one time, for dest to take. scratch is the caller's,
        with room for all. */
    inline void addEventsInTurn (juce::MidiBuffer& dest, const juce::MidiBuffer* const* sources, int count,
                                 juce::MidiBuffer& scratch)
    {
        if (count <= 0)
            return;

        constexpr int maxSources = 8;
        bool ordered = true, negative = false;
        int last = dest.data.isEmpty() ? 0 : lastTime (dest);

        for (int i = 0; i < count; ++i)
        {
            if (sources[i]->data.isEmpty())
                continue;

            const int first = firstTime (*sources[i]);
            negative = negative || first < 0; // addEvents from sample 0 leaves those out
            ordered = ordered && first >= last;

            if (i + 1 < count)
                last = lastTime (*sources[i]);
        }

        if (negative || count > maxSources)
        {
            for (int i = 0; i < count; ++i)
                dest.addEvents (*sources[i], 0, -1, 0);

            return;
        }

        if (ordered)
        {
            for (int i = 0; i < count; ++i)
                dest.data.addArray (sources[i]->data.begin(), sources[i]->data.size());

            return;
        }

        // Cursor 0 walks what dest holds already, the others the sources in their order; each
        // event is its time, its size and its bytes. An event goes after those of its time from
        // earlier cursors, so each step copies the longest run of one cursor that no other cursor
        // has an event before.
        constexpr int headerSize = (int) (sizeof (juce::int32) + sizeof (juce::uint16));
        constexpr auto done = std::numeric_limits<juce::int64>::max();
        const auto timeOf = [] (const juce::uint8* event) { return (juce::int64) juce::readUnaligned<juce::int32> (event); };
        const auto sizeOf = [] (const juce::uint8* event) { return headerSize + (int) juce::readUnaligned<juce::uint16> (event + sizeof (juce::int32)); };

        struct Cursor
        {
            const juce::uint8* at;
            const juce::uint8* end;
            juce::int64 time;
        };
        Cursor cursors[maxSources + 1];
        int numCursors = 0;

        const auto add = [&] (const juce::MidiBuffer& buffer) {
            auto& c = cursors[numCursors++];
            c = { buffer.data.begin(), buffer.data.end(), 0 };
            c.time = c.at < c.end ? timeOf (c.at) : done;
        };

        add (dest);

        for (int i = 0; i < count; ++i)
            add (*sources[i]);

        scratch.clear();

        for (;;)
        {
            int next = 0;

            for (int c = 1; c < numCursors; ++c)
                if (cursors[c].time < cursors[next].time)
                    next = c;

            if (cursors[next].time == done)
                break;

            auto stopAt = done;

            for (int c = 0; c < numCursors; ++c)
                if (c != next && cursors[c].time != done)
                    stopAt = juce::jmin (stopAt, c < next ? cursors[c].time : cursors[c].time + 1);

            auto& cursor = cursors[next];
            const auto* run = cursor.at;

            while (cursor.at < cursor.end && timeOf (cursor.at) < stopAt)
                cursor.at += sizeOf (cursor.at);

            scratch.data.addArray (run, (int) (cursor.at - run));
            cursor.time = cursor.at < cursor.end ? timeOf (cursor.at) : done;
        }

        dest.data.clearQuick();
        dest.data.addArray (scratch.data.begin(), scratch.data.size());
    }

    /** dest.addEvents (source, 0, -1, 0). */
    inline void addEvents (juce::MidiBuffer& dest, const juce::MidiBuffer& source, juce::MidiBuffer& scratch)
    {
        const juce::MidiBuffer* sources[] = { &source };
        addEventsInTurn (dest, sources, 1, scratch);
    }
}
} // namespace zarvel
