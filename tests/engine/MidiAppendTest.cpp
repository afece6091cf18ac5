#include "MidiAppend.h"
#include <gtest/gtest.h>

using namespace zarvel;

namespace
{
using Bytes = std::vector<juce::uint8>;

Bytes rawOf (const juce::MidiBuffer& buffer)
{
    return Bytes (buffer.data.begin(), buffer.data.end());
}

/** A buffer of count events from the random source: mostly notes, now and then a program
        change, a system-exclusive message or a meta event, at times from 0 to span (a few before
        0 when negative). */
juce::MidiBuffer randomBuffer (juce::Random& random, int count, int span, bool negative = false)
{
    juce::MidiBuffer buffer;

    for (int i = 0; i < count; ++i)
    {
        const int time = random.nextInt (span + 1) - (negative ? 3 : 0);
        const int kind = random.nextInt (10);

        if (kind < 7)
            buffer.addEvent (juce::MidiMessage::noteOn (1 + random.nextInt (16), random.nextInt (128), (juce::uint8) random.nextInt (128)), time);
        else if (kind == 7)
            buffer.addEvent (juce::MidiMessage::programChange (1 + random.nextInt (16), random.nextInt (128)), time);
        else if (kind == 8)
        {
            const Bytes body (1 + (size_t) random.nextInt (20), 0x11);
            buffer.addEvent (juce::MidiMessage::createSysExMessage (body.data(), (int) body.size()), time);
        }
        else
            buffer.addEvent (juce::MidiMessage::textMetaEvent (1, "marker"), time);
    }

    return buffer;
}
}

TEST (MidiAppend, AppendWritesWhatAddEventWrites)
{
    // Channel messages of every length, at times that only grow, equal times among them.
    const juce::MidiMessage messages[] = {
        juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100),
        juce::MidiMessage::noteOff (16, 127, (juce::uint8) 0),
        juce::MidiMessage::programChange (3, 5),
        juce::MidiMessage::channelPressureChange (4, 77),
        juce::MidiMessage::controllerEvent (2, 7, 1),
        juce::MidiMessage::pitchWheel (9, 16383),
    };

    juce::MidiBuffer expected, appended;
    int time = 0;

    for (const auto& m : messages)
    {
        for (int repeat = 0; repeat < 2; ++repeat)
        {
            ASSERT_TRUE (MidiAppend::goesLast (appended, time));
            expected.addEvent (m, time);
            MidiAppend::append (appended, m.getRawData(), m.getRawDataSize(), time);
        }

        time += 17;
    }

    EXPECT_EQ (rawOf (appended), rawOf (expected));
    EXPECT_FALSE (MidiAppend::goesLast (appended, time - 18));
}

TEST (MidiAppend, AddEventsInTurnGivesWhatAddEventsGiveInTurn)
{
    // Sources that follow each other, overlap, share times, start before 0, or hold long
    // messages, into buffers that hold events already or none.
    juce::Random random (3179);
    juce::MidiBuffer scratch;
    int merged = 0;

    for (int round = 0; round < 400; ++round)
    {
        SCOPED_TRACE (round);
        const int count = random.nextInt (6);
        const bool follow = random.nextBool();
        std::vector<juce::MidiBuffer> sources;

        for (int i = 0; i < count; ++i)
        {
            auto source = randomBuffer (random, random.nextInt (8), random.nextInt (3) == 0 ? 0 : 60, random.nextInt (20) == 0);

            // Blocks that follow one another, for the appending path.
            if (follow && i > 0)
            {
                juce::MidiBuffer later;
                later.addEvents (source, 0, -1, 60 * i + 1);
                source.swapWith (later);
            }

            // The merge reads the ends of each buffer from its bytes.
            if (! source.isEmpty())
            {
                ASSERT_EQ (MidiAppend::firstTime (source), source.getFirstEventTime());
                ASSERT_EQ (MidiAppend::lastTime (source), source.getLastEventTime());
            }

            sources.push_back (source);
        }

        const auto start = random.nextInt (3) == 0 ? juce::MidiBuffer() : randomBuffer (random, random.nextInt (4), 30);
        auto expected = start, actual = start;

        for (const auto& source : sources)
            expected.addEvents (source, 0, -1, 0);

        std::vector<const juce::MidiBuffer*> pointers;

        for (const auto& source : sources)
            pointers.push_back (&source);

        MidiAppend::addEventsInTurn (actual, pointers.data(), (int) pointers.size(), scratch);
        ASSERT_EQ (rawOf (actual), rawOf (expected));
        merged += expected.getNumEvents();
    }

    EXPECT_GT (merged, 2000);
}
