#include "FakeMidiDevices.h"
#include "MidiSender.h"
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using namespace zarvel;

namespace
{
/** Records what reaches the device, when, and on which thread. */
struct Sink
{
    void operator() (const juce::MidiMessage& m)
    {
        const std::lock_guard<std::mutex> l (mutex);
        sent.push_back (zt::bytes (m));
        at.push_back (juce::Time::getMillisecondCounterHiRes());
        threads.push_back (std::this_thread::get_id());
    }

    size_t count()
    {
        const std::lock_guard<std::mutex> l (mutex);
        return sent.size();
    }

    bool waitFor (size_t n)
    {
        for (int i = 0; i < 2000 && count() < n; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        return count() >= n;
    }

    std::mutex mutex;
    std::vector<std::string> sent;
    std::vector<double> at;
    std::vector<std::thread::id> threads;
};

juce::MidiBuffer block (std::initializer_list<std::pair<juce::MidiMessage, int>> events)
{
    juce::MidiBuffer b;
    for (auto& [m, position] : events)
        b.addEvent (m, position);
    return b;
}
}

TEST (MidiSender, SendsEachMessageAtItsTimeInTheOrderQueued)
{
    Sink sink;
    MidiSender sender ([&sink] (const juce::MidiMessage& m) { sink (m); });
    sender.start();

    const auto on = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);
    const auto off = juce::MidiMessage::noteOff (1, 60, (juce::uint8) 0);

    // At 48 kHz sample 2400 lies 50 ms after the block's start. The next block is stamped earlier
    // than that note-off, yet its note-on must not overtake it.
    const double start = juce::Time::getMillisecondCounterHiRes();
    sender.queueBlock (block ({ { on, 0 }, { off, 2400 } }), start, 48000.0);
    sender.queueBlock (block ({ { on, 0 } }), start + 5.0, 48000.0);

    ASSERT_TRUE (sink.waitFor (3));
    EXPECT_EQ (sink.sent, (std::vector<std::string> { "90 3c 64", "80 3c 00", "90 3c 64" }));
    EXPECT_GE (sink.at[1], start + 49.5);
    EXPECT_GE (sink.at[2], sink.at[1]);
    EXPECT_NE (sink.threads[0], std::this_thread::get_id());

    // Sent now while running: after what is queued, from the sender's thread.
    sender.sendNow (juce::MidiMessage::allNotesOff (1));
    ASSERT_TRUE (sink.waitFor (4));
    EXPECT_EQ (sink.sent[3], "b0 7b 00");
    EXPECT_NE (sink.threads[3], std::this_thread::get_id());
    sender.stop();
}

TEST (MidiSender, StoppingSendsTheWaitingNoteOffsButNoNewNotes)
{
    Sink sink;
    MidiSender sender ([&sink] (const juce::MidiMessage& m) { sink (m); });

    // Not started: sending now goes straight through.
    sender.sendNow (juce::MidiMessage::noteOff (2, 61, (juce::uint8) 0));
    EXPECT_EQ (sink.sent, (std::vector<std::string> { "81 3d 00" }));

    const double later = juce::Time::getMillisecondCounterHiRes() + 60000.0;
    sender.queueBlock (block ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 0 },
                                { juce::MidiMessage::noteOff (1, 62, (juce::uint8) 0), 10 },
                                { juce::MidiMessage::controllerEvent (1, 7, 100), 20 },
                                { juce::MidiMessage::noteOn (1, 63, (juce::uint8) 0), 30 } }),
                       later, 44100.0);
    sender.start();
    sender.stop();

    // The velocity-0 note-on is a note-off and goes too.
    EXPECT_EQ (sink.sent, (std::vector<std::string> { "81 3d 00", "80 3e 00", "b0 07 64", "90 3f 00" }));
    EXPECT_EQ (sender.getNumQueued(), 0);
}

// A device that falls behind fills the ring: new notes are dropped first, and a note-off that
// finds no room at all becomes an all-notes-off for its channel once the ring has drained.
TEST (MidiSender, AFullRingDropsNewNotesBeforeNoteOffsAndNeverLeavesANoteHanging)
{
    for (const bool byStopping : { true, false })
    {
        SCOPED_TRACE (byStopping ? "stopped" : "running");
        Sink sink;
        MidiSender sender ([&sink] (const juce::MidiMessage& m) { sink (m); }, 8); // room for 7

        const double due = byStopping ? juce::Time::getMillisecondCounterHiRes() + 60000.0 : 0.0;
        juce::MidiBuffer notes;
        for (int i = 0; i < 7; ++i)
            notes.addEvent (juce::MidiMessage::noteOn (1, 60 + i, (juce::uint8) 100), i);

        sender.queueBlock (notes, due, 44100.0);
        EXPECT_EQ (sender.getNumQueued(), 5) << "the last two places are kept for note-offs";

        sender.queueBlock (block ({ { juce::MidiMessage::noteOff (1, 60, (juce::uint8) 0), 0 },
                                    { juce::MidiMessage::noteOn (2, 61, (juce::uint8) 0), 1 },
                                    { juce::MidiMessage::noteOff (3, 62, (juce::uint8) 0), 2 },
                                    { juce::MidiMessage::controllerEvent (4, 7, 100), 3 } }),
                           due, 44100.0);
        EXPECT_EQ (sender.getNumQueued(), 7);

        if (byStopping)
        {
            sender.stop();
            EXPECT_EQ (sink.sent, (std::vector<std::string> { "80 3c 00", "91 3d 00", "b2 7b 00" }));
        }
        else
        {
            sender.start();
            ASSERT_TRUE (sink.waitFor (8));
            sender.stop();
            EXPECT_EQ (sink.sent, (std::vector<std::string> { "90 3c 64", "90 3d 64", "90 3e 64", "90 3f 64", "90 40 64", "80 3c 00", "91 3d 00", "b2 7b 00" }));
        }
    }
}
