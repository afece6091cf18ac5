#pragma once

#include "Types.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>
#include <functional>
#include <vector>

namespace zarvel
{
/**
    The sender thread of one external MIDI output.

    The audio thread queues each rendered block with its start time; the thread hands every message
    to the sink at its time. Queueing neither allocates nor locks (a ring with one writer at a time:
    the owner serialises writers), and the messages leave strictly in the order they were queued: a
    message stamped earlier than one queued before it waits for it, so a note-off of one block can
    never overtake the note-on of the next. Late messages are still sent, never dropped.

    While the thread runs, only the thread calls the sink, so a device is never driven from two
    threads at once.
*/
class MidiSender : private juce::Thread
{
public:
    using Sink = std::function<void (const juce::MidiMessage&)>;

    explicit MidiSender (Sink sink, int capacity = 4096);
    ~MidiSender() override;

    void start();

    /** Stops the thread, waiting up to 5000 ms. Of the messages still queued, note-ons are dropped
        and the rest (note-offs, controllers) go out at once, so no note is left hanging. */
    void stop();

    bool isRunning() const { return isThreadRunning(); }

    /** Queues every message of block, due at startMs + position * 1000 / sampleRate on the
        high-resolution millisecond counter. Messages longer than three bytes, which our blocks
        never hold, are dropped. When the device falls behind and the ring fills, new notes are
        dropped first: the last quarter is kept for the messages that end notes. A note-off that
        still finds no room is not lost for good: once the ring has drained, its channel gets an
        all-notes-off. */
    void queueBlock (const juce::MidiBuffer& block, double startMs, double sampleRate);

    /** Sends at once: queued ahead of nothing, behind what is already queued, while the thread
        runs; straight through the sink on the calling thread otherwise. */
    void sendNow (const juce::MidiMessage& message);

    int getNumQueued() const noexcept { return fifo.getNumReady(); }

private:
    struct Event
    {
        double dueMs = 0.0;
        u8 bytes[3] {};
        u8 size = 0;
    };

    void run() override;
    void push (double dueMs, const juce::uint8* data, int numBytes) noexcept;
    void waitUntil (double dueMs);
    void sendLostNoteOffs();

    Sink sink;
    std::vector<Event> ring;
    juce::AbstractFifo fifo;
    std::atomic<u16> channelsWithLostNoteOffs { 0 }; // bit c: channel c + 1

    JUCE_DECLARE_NON_COPYABLE (MidiSender)
};
} // namespace zarvel
