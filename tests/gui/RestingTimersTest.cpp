// The editor's 5 ms animations (the header's tempo, the play band, the lit fast-preset slot) run
// only while they have something to show, and the transport's notification from the audio thread
// starts them again; their shared tick runs only while one of them does.
#include "EditorFixture.h"
#include "TestPlayHead.h"
#include <gtest/gtest.h>
#include <thread>

namespace zt
{
namespace
{
    /** The editor in a window, played block by block on this thread as a host would. */
    struct RestingTimers : EditorFixture
    {
        RestingTimers()
        {
            processor->setPlayHead (&head);
            processor->prepareToPlay (48000.0, 512);
            head.playing = false;
            block();
            open();
        }

        ~RestingTimers() override
        {
            close();
            processor->setPlayHead (nullptr);
        }

        /** One block of the host's transport, then the notifications it flagged. */
        void block()
        {
            juce::AudioBuffer<float> audio (2, 512);
            juce::MidiBuffer midi;
            processor->processBlock (audio, midi);
            head.time += head.playing ? 512 : 0;
        }

        void blocks (int n)
        {
            for (int i = 0; i < n; ++i)
                block();

            drainMessages();
        }

        /** The header's follower comes to rest once the tempo held still for 50 ticks. */
        bool tempoRests()
        {
            return pumpUntil ([this] { return ! editor->headerPanel->isFollowingTempo(); }, 5000);
        }

        SequencerView::Position& band (int riff) { return *editor->page ((size_t) riff).sequencerView->position; }

        TestPlayHead head;
    };
} // namespace

TEST_F (RestingTimers, TheTempoDisplayRestsWhileTheTempoHoldsAndFollowsEachChange)
{
    auto& header = *editor->headerPanel;
    EXPECT_EQ (header.tempoLabel->getButtonText(), "120");
    EXPECT_TRUE (tempoRests());

    // Transport stopped, tempo changed: the block's notification shows it and wakes the follower.
    head.bpm = 133.3333;
    blocks (1);
    EXPECT_EQ (header.tempoLabel->getButtonText(), "133.33");
    EXPECT_TRUE (header.isFollowingTempo());

    // A ramp is followed as it moves, also between notifications; then the follower rests again.
    head.playing = true;

    for (double bpm : { 90.0, 91.5, 93.0 })
    {
        head.bpm = bpm;
        block();
        EXPECT_TRUE (pumpUntil ([&] { return header.tempoSlider->getValue() == bpm; })) << bpm;
        EXPECT_TRUE (header.isFollowingTempo());
    }

    EXPECT_EQ (header.tempoLabel->getButtonText(), "93");
    EXPECT_TRUE (tempoRests());

    // Above the slider's range the slider holds 999 and the follower still comes to rest.
    head.bpm = 1500.0;
    blocks (1);
    EXPECT_EQ (header.tempoLabel->getButtonText(), "999");
    EXPECT_TRUE (tempoRests());
    EXPECT_EQ (header.tempoSlider->getValue(), 999.0);
}

TEST_F (RestingTimers, ThePlayBandFollowsOnlyThePlayingTransportOnTheShownPage)
{
    for (int r = 0; r < 4; ++r)
    {
        EXPECT_FALSE (band (r).isFollowing()) << r;
        EXPECT_EQ (band (r).getPlayingStep(), -1) << r;
    }

    // Playing: the notification of the first block starts the band of the page shown.
    head.playing = true;
    blocks (1);
    EXPECT_TRUE (band (0).isFollowing());
    EXPECT_EQ (band (0).getPlayingStep(), (int) riff (0).getUiStep());

    for (int r = 1; r < 4; ++r)
        EXPECT_FALSE (band (r).isFollowing()) << r;

    // It moves with the transport between notifications, from its own timer.
    const int first = band (0).getPlayingStep();
    blocks (13); // 6656 samples: past a sixteenth at 120 BPM
    EXPECT_TRUE (pumpUntil ([&] { return band (0).getPlayingStep() != first; }));
    EXPECT_EQ (band (0).getPlayingStep(), (int) riff (0).getUiStep());

    // Another page shown: its band follows, the hidden one rests.
    manager().setSelectedRiff (2);
    drainMessages();
    EXPECT_FALSE (band (0).isFollowing());
    EXPECT_TRUE (band (2).isFollowing());
    EXPECT_EQ (band (2).getPlayingStep(), (int) riff (2).getUiStep());

    // An inactive riff shows no band and its band rests; active again, it follows.
    riff (2).setActive (false);
    drainMessages();
    EXPECT_FALSE (band (2).isFollowing());
    EXPECT_EQ (band (2).getPlayingStep(), -1);
    riff (2).setActive (true);
    drainMessages();
    EXPECT_TRUE (band (2).isFollowing());

    // Stopped: the band goes and its timer with it.
    head.playing = false;
    blocks (1);
    EXPECT_FALSE (band (2).isFollowing());
    EXPECT_EQ (band (2).getPlayingStep(), -1);

    // A pre-roll shows no band; reaching the timeline's start does.
    head.playing = true;
    head.time = -2048;
    blocks (1);
    EXPECT_EQ (band (2).getPlayingStep(), -1);
    blocks (4);
    EXPECT_TRUE (band (2).isFollowing());
    EXPECT_EQ (band (2).getPlayingStep(), (int) riff (2).getUiStep());
}

TEST_F (RestingTimers, TheLitSlotPulsesOnlyWhileTheTransportPlaysAndTheBarIsShown)
{
    manager().saveFastPreset (0);
    drainMessages();
    auto& slot = *editor->fastPresetsPanel->presetButtons[0];
    ASSERT_TRUE (slot.getToggleState());

    // The bar lies below the window and the transport stands: nothing to show.
    pumpUntil ([&] { return ! slot.isTicking(); });
    EXPECT_FALSE (slot.isTicking());

    click (*editor->fastPresetsToggle);
    settle();
    pumpUntil ([&] { return ! slot.isTicking(); });
    EXPECT_FALSE (slot.isTicking());
    EXPECT_EQ (slot.getPulseColour(), Colours::activePresetButton);

    // Playing: the notification wakes the pulse, which follows the beat.
    head.playing = true;
    head.time = 6000; // half-way through a quarter note at 120 BPM
    blocks (1);
    EXPECT_TRUE (slot.isTicking());
    EXPECT_TRUE (pumpUntil ([&] { return slot.getPulseColour() != Colours::activePresetButton; }));

    // Slid out of sight, it rests; back in sight, it pulses again.
    click (*editor->fastPresetsToggle);
    settle();
    EXPECT_TRUE (pumpUntil ([&] { return ! slot.isTicking(); }));
    click (*editor->fastPresetsToggle);
    settle();
    EXPECT_TRUE (slot.isTicking());

    // Stopped: the pulse settles on the quarter note's colour and rests.
    head.playing = false;
    blocks (1);
    EXPECT_TRUE (pumpUntil ([&] { return ! slot.isTicking(); }));
    EXPECT_EQ (slot.getPulseColour(), Colours::activePresetButton);
}

TEST_F (RestingTimers, TheSharedTickRunsOnlyWhileAnAnimationTakesIt)
{
    const juce::SharedResourcePointer<EditorTick> tick;
    auto& header = *editor->headerPanel;

    // The tempo follower took it at opening; resting, it leaves it, and nothing else wants it.
    EXPECT_TRUE (tempoRests());
    EXPECT_FALSE (tick->isRunning());

    // The band takes it while the transport plays, and keeps it when the tempo follower rests.
    head.playing = true;
    blocks (1);
    EXPECT_TRUE (band (0).isFollowing());
    EXPECT_TRUE (tempoRests());
    EXPECT_TRUE (tick->isRunning());

    // Stopped: the band leaves at once, the tempo follower woken by the stop rests later.
    head.playing = false;
    blocks (1);
    EXPECT_FALSE (band (0).isFollowing());
    EXPECT_TRUE (header.isFollowingTempo());
    EXPECT_TRUE (tick->isRunning());
    EXPECT_TRUE (tempoRests());
    EXPECT_FALSE (tick->isRunning());

    // An editor closed while its band follows leaves nothing behind on the tick.
    head.playing = true;
    blocks (1);
    ASSERT_TRUE (band (0).isFollowing());
    close();
    EXPECT_FALSE (tick->isRunning());
}

namespace
{
    struct CountingClient : EditorTick::Client
    {
        void tick() override { ++ticks; }
        int ticks = 0;
    };
} // namespace

// A host closes its editor and opens another in one turn of the message loop while the closed
// one's tick is due: the loop still holds the old tick's call, and the new tick's timer may reuse
// the old one's file number.
TEST (SharedTick, ATickGoneWhileItsCallWaitsInTheLoopCallsNothing)
{
    auto closed = std::make_unique<CountingClient>();
    std::unique_ptr<CountingClient> opened;
    closed->startTicking();

    juce::MessageManager::callAsync ([&] {
        closed.reset();
        opened = std::make_unique<CountingClient>();
        opened->startTicking();
        juce::Thread::sleep (20); // the new tick due as well
    });

    juce::Thread::sleep (20); // the old tick due with the message
    EXPECT_TRUE (pumpUntil ([&] { return opened != nullptr && opened->ticks >= 3; }));
    opened.reset();
    EXPECT_FALSE (juce::SharedResourcePointer<EditorTick>()->isRunning());
}

TEST_F (RestingTimers, AFlagFromTheAudioThreadIsDeliveredByTheMessageLoopAlone)
{
    // No explicit collection: the flag itself wakes the collector.
    std::thread audio ([this] {
        const Notifications::AudioCallback audioCallback;
        manager().setSelectedRiff (3);
    });
    audio.join();

    EXPECT_TRUE (pumpUntil ([this] { return editor->page (3).isVisible(); }, 1000));
    EXPECT_FALSE (editor->page (0).isVisible());
}
} // namespace zt
