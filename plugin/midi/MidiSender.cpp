/*
 * Carries MIDI from the audio thread to one device on its own thread. push writes fixed-size
 * Events into a ring governed by an AbstractFifo. run peeks at the oldest event, waits until it is
 * due, and only then consumes it and hands it to the sink. Note-offs that could not be queued mark
 * their channel in a bitmask, which run (once the ring is empty) and stop turn into all-notes-off
 * messages. stop drains the ring itself after the thread has ended, dropping note-ons.
 */
#include "MidiSender.h"

namespace zarvel
{
namespace
{
    // A note-on with velocity 0 counts as a note-off, so it is excluded here and included in
    // endsANote.
    bool startsANote (const juce::uint8* data, int numBytes) noexcept
    {
        return numBytes == 3 && (data[0] & 0xf0) == 0x90 && data[2] != 0;
    }

    bool endsANote (const juce::uint8* data, int numBytes) noexcept
    {
        return numBytes == 3 && ((data[0] & 0xf0) == 0x80 || ((data[0] & 0xf0) == 0x90 && data[2] == 0));
    }
}

// The ring holds at least 8 events, and the fifo is sized from the ring, so both agree on the
// capacity.
MidiSender::MidiSender (Sink sinkIn, int capacity)
    : juce::Thread ("Zarvel midi out"),
      sink (std::move (sinkIn)),
      ring ((size_t) juce::jmax (8, capacity)),
      fifo ((int) ring.size())
{
}

MidiSender::~MidiSender()
{
    stop();
}

void MidiSender::start()
{
    startThread (juce::Thread::Priority::high);
}

void MidiSender::stop()
{
    stopThread (5000);

    // No writer is left when the owner stops the sender, and the thread has ended: the rest of the
    // queue is ours.
    while (fifo.getNumReady() > 0)
    {
        int start1, size1, start2, size2;
        fifo.prepareToRead (1, start1, size1, start2, size2);
        const auto e = ring[(size_t) start1];
        fifo.finishedRead (1);

        if (! startsANote (e.bytes, e.size) && sink)
            sink (juce::MidiMessage (e.bytes, e.size));
    }

    // Sent last, after the drained messages, so the all-notes-off follow everything else left for
    // those channels.
    sendLostNoteOffs();
}

void MidiSender::sendLostNoteOffs()
{
    // The exchange reads and clears the mask at once. Bit c stands for channel c + 1, so a mask of
    // 0b101 sends all-notes-off on channels 1 and 3.
    const auto channels = channelsWithLostNoteOffs.exchange (0);

    for (int c = 0; c < 16; ++c)
        if ((channels >> c) & 1u)
            if (sink)
                sink (juce::MidiMessage::allNotesOff (c + 1));
}

void MidiSender::push (double dueMs, const juce::uint8* data, int numBytes) noexcept
{
    if (numBytes < 1 || numBytes > 3)
        return;

    const int free = fifo.getFreeSpace();
    // With the default 4096 slots the reserve is 1024. A note-on is refused once 1024 or fewer
    // slots are free, which leaves them to note endings and controllers.
    const int reserve = juce::jmax (1, (int) ring.size() / 4);

    if (free == 0 || (free <= reserve && startsANote (data, numBytes)))
    {
        // Only note endings are remembered; any other message that finds no room is dropped
        // without trace.
        if (endsANote (data, numBytes))
            channelsWithLostNoteOffs.fetch_or ((u16) (1u << (data[0] & 0x0f)));

        return;
    }

    // The scoped write commits when it goes out of scope at the end of the function, after the
    // event is filled in, so the reader never sees a half-written slot.
    const auto write = fifo.write (1);
    auto& e = ring[(size_t) write.startIndex1];
    e.dueMs = dueMs;
    e.size = (u8) numBytes;
    std::copy (data, data + numBytes, e.bytes);
}

void MidiSender::queueBlock (const juce::MidiBuffer& block, double startMs, double sampleRate)
{
    // Zero, negative, NaN or infinite rates fall back to 44100 Hz, so due times stay finite.
    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        sampleRate = 44100.0;

    const double msPerSample = 1000.0 / sampleRate;

    // At 48000 Hz, a message at sample 480 is due at startMs + 10 ms.
    for (const auto meta : block)
        push (startMs + msPerSample * meta.samplePosition, meta.data, meta.numBytes);
}

void MidiSender::sendNow (const juce::MidiMessage& message)
{
    if (isThreadRunning())
        push (0.0, message.getRawData(), message.getRawDataSize());
    else if (sink)
        sink (message);
}

void MidiSender::waitUntil (double dueMs)
{
    for (;;)
    {
        const double left = dueMs - juce::Time::getMillisecondCounterHiRes();

        if (left <= 0.0 || threadShouldExit())
            return;

        // Sleeps until about a millisecond before the due time, then yields until it arrives. With
        // 10 ms left it waits 9 ms, then yields through the last one.
        if (left > 2.0)
            wait ((int) (left - 1.0));
        else
            juce::Thread::yield();
    }
}

void MidiSender::run()
{
    while (! threadShouldExit())
    {
        if (fifo.getNumReady() == 0)
        {
            // Caught up: the channels whose note-offs found the ring full are cleared now.
            if (channelsWithLostNoteOffs.load() != 0)
                sendLostNoteOffs();

            wait (1);
            continue;
        }

        int start1, size1, start2, size2;
        fifo.prepareToRead (1, start1, size1, start2, size2);
        // The event is copied but only peeked at; it stays first in the ring until it is sent, so
        // no later event can be taken before it.
        const auto e = ring[(size_t) start1];

        waitUntil (e.dueMs);

        // A message still waiting when the thread is told to stop stays queued for stop().
        if (threadShouldExit())
            return;

        fifo.finishedRead (1);

        if (sink)
            sink (juce::MidiMessage (e.bytes, e.size));
    }
}
} // namespace zarvel
