#include "Recorders.h"
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <utility>

using namespace zarvel;

namespace
{
using E = zt::Events;

/** One riff on a timeline of 800 samples a bar (120 BPM at 400 samples a second): a "1/16"
        pair lasts 100 samples. Events are written "time:on61" or "time:off61", time being the
        timeline position. */
struct Clock : ::testing::Test
{
    Playhead playhead;
    Riff riff { playhead, 0 };

    Clock()
    {
        playhead.setSamplesPerBar (800.0);
        playhead.isPlaying = true;
    }

    static Step note (int pitch, u8 density = 1, u8 duration = 100, u8 volume = 80)
    {
        Step s;
        s.initialized = 1;
        s.pitch = pitch;
        s.density = density;
        s.duration = duration;
        s.volume = volume;
        return s;
    }

    /** Gives every step of 0..63 a note whose pitch is 60 + its index. */
    void numberedNotes()
    {
        for (int i = 0; i < 64; ++i)
            zt::step (riff, i) = note (60 + i);
    }

    static std::string describe (const juce::MidiMessage& m, i64 at)
    {
        const bool on = (m.getRawData()[0] & 0xf0) == 0x90;
        return std::to_string (at) + (on ? ":on" : ":off") + std::to_string (m.getNoteNumber());
    }

    /** Renders the timeline from..to (exclusive) in host blocks of blockSize samples, the riff
            rendering each block from sample offset on. */
    E render (Riff& r, i64 from, i64 to, int blockSize = 64, int offset = 0)
    {
        E out;
        juce::MidiBuffer midi;

        for (i64 t = from; t < to; t += blockSize)
        {
            const int n = (int) std::min<i64> (blockSize, to - t);
            playhead.timeInSamples = t - offset;
            midi.clear();
            r.getNextAudioBlock (juce::AudioSourceChannelInfo (nullptr, offset, n), midi);

            for (const auto meta : midi)
                out.push_back (describe (meta.getMessage(), t - offset + meta.samplePosition));
        }

        return out;
    }

    E render (i64 from, i64 to, int blockSize = 64, int offset = 0)
    {
        return render (riff, from, to, blockSize, offset);
    }

    /** The steps (pitch - 60) of the note-ons in events. */
    static std::vector<int> stepsPlayed (const E& events)
    {
        std::vector<int> result;

        for (auto& e : events)
            if (auto p = e.find (":on"); p != std::string::npos)
                result.push_back (std::stoi (e.substr (p + 3)) - 60);

        return result;
    }

    static std::vector<i64> times (const E& events, const std::string& kind)
    {
        std::vector<i64> result;

        for (auto& e : events)
            if (e.find (":" + kind) != std::string::npos)
                result.push_back (std::stoll (e.substr (0, e.find (':'))));

        return result;
    }
};
}

TEST_F (Clock, StepsAndNotesFallOnTheSamplesTheTimelineGives)
{
    // Every step holds a full-length note: its note-on marks the step change, and the note-off
    // comes after share x pair samples truncated, or at the next step change.
    struct Case
    {
        const char* name;
        double samplesPerBar;
        NoteLength length;
        double shuffle;
        i64 until;
        std::vector<i64> ons, offs;
    };

    const Case cases[] = {
        { "800/bar 1/16", 800.0, noteLength1_16, 0.0, 201, { 0, 51, 100, 151, 200 }, { 50, 100, 150, 200 } },
        { "800/bar 1/16 shuffle 100", 800.0, noteLength1_16, 100.0, 201, { 0, 76, 100, 176, 200 }, { 75, 100, 175, 200 } },
        { "44.1 kHz 120 BPM 1/16", 88200.0, noteLength1_16, 0.0, 22051, { 0, 5513, 11025, 16538, 22050 }, { 5512, 11025, 16537, 22050 } },
        { "48 kHz 100 BPM 1/8T shuffle 25", 115200.0, noteLength1_8T, 25.0, 38401, { 0, 10801, 19200, 30001, 38400 }, { 10800, 19200, 30000, 38400 } },
        { "1000/bar 1/4 shuffle 50", 1000.0, noteLength1_4, 50.0, 1001, { 0, 313, 500, 813, 1000 }, { 312, 500, 812, 1000 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Riff r (playhead, 0);
        r.setPitchForAllSteps (60);
        r.setQuantization (c.length);
        r.setShuffle (c.shuffle);
        playhead.setSamplesPerBar (c.samplesPerBar);

        const auto out = render (r, 0, c.until, 512);
        EXPECT_EQ (times (out, "on"), c.ons);
        EXPECT_EQ (times (out, "off"), c.offs);
    }
}

TEST_F (Clock, NoteLengthFollowsTheStepsDuration)
{
    zt::step (riff, 0) = note (60, 1, 50);
    zt::step (riff, 1) = note (61, 1, 50);
    zt::step (riff, 2) = note (62, 1, 1);
    EXPECT_EQ (render (0, 110), (E { "0:on60", "25:off60", "51:on61", "76:off61", "100:on62", "101:off62" }));
}

TEST_F (Clock, MotionsWalkTheRangeFromWhereTheTimelineStands)
{
    struct Case
    {
        Motion motion;
        SequencerRange range;
        i64 start;
        std::vector<int> steps;
    };

    // Timeline step k begins at 100 * (k / 2), plus 51 for odd k.
    const Case cases[] = {
        { Motion::forward, { 2, 5 }, 0, { 2, 3, 4, 5, 2, 3, 4, 5, 2, 3 } },
        { Motion::backwards, { 0, 3 }, 0, { 3, 2, 1, 0, 3, 2, 1, 0, 3, 2 } },
        { Motion::pingPong, { 0, 3 }, 0, { 0, 1, 2, 3, 3, 2, 1, 0, 0, 1 } },
        { Motion::forward, { 2, 5 }, 251, { 3, 4, 5, 2, 3, 4, 5, 2, 3, 4 } },
        { Motion::backwards, { 2, 5 }, 251, { 4, 3, 2, 5, 4, 3, 2, 5, 4, 3 } },
        { Motion::pingPong, { 2, 5 }, 300, { 4, 5, 5, 4, 3, 2, 2, 3, 4, 5 } },
        { Motion::pingPong, { 7, 7 }, 0, { 7, 7, 7, 7, 7, 7, 7, 7, 7, 7 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.motion);
        SCOPED_TRACE (c.start);
        Riff r (playhead, 0);

        for (int i = 0; i < 64; ++i)
            zt::step (r, i) = note (60 + i);

        r.setMotion (c.motion);
        r.setRange (c.range);

        auto played = stepsPlayed (render (r, c.start, c.start + 1000, 32));
        played.resize (std::min (played.size(), c.steps.size()));
        EXPECT_EQ (played, c.steps);
    }
}

TEST_F (Clock, PingPongPostsMotionChangedAtEachTurn)
{
    numberedNotes();
    riff.setMotion (Motion::pingPong);
    riff.setRange ({ 0, 3 });
    zt::RiffRecorder rec (riff);
    rec.take();

    // Steps 0, 1, 2, 3 and the held 3 begins at 200: the turn. The editor sees the way turn with it.
    render (0, 200);
    EXPECT_TRUE (rec.take().empty());
    EXPECT_EQ (riff.getUiDirection(), 1);
    render (200, 201);
    EXPECT_EQ (rec.take(), (E { "motion:2" }));
    EXPECT_EQ (zt::play (riff).direction, -1);
    EXPECT_EQ (riff.getUiDirection(), -1);

    // 2, 1, 0, then the held 0 at 400 turns back up.
    render (201, 400);
    EXPECT_TRUE (rec.take().empty());
    EXPECT_EQ (riff.getUiDirection(), -1);
    render (400, 401);
    EXPECT_EQ (rec.take(), (E { "motion:2" }));
    EXPECT_EQ (zt::play (riff).direction, 1);
    EXPECT_EQ (riff.getUiDirection(), 1);
}

TEST_F (Clock, TheEditorSeesTheWayAMotionChangeSetsWhileStopped)
{
    render (0, 10);
    playhead.isPlaying = false;
    render (10, 20);

    // No block publishes while the transport stands: the change itself does.
    const std::pair<Motion, int> changes[] = { { Motion::backwards, -1 }, { Motion::pingPong, 1 }, { Motion::backwards, -1 }, { Motion::forward, 1 } };

    for (auto [motion, way] : changes)
    {
        riff.setMotion (motion);
        EXPECT_EQ (riff.getUiDirection(), way) << (int) motion;
    }
}

TEST_F (Clock, InfinityCountsLoopsAndStartsAgainAfterTheRedice)
{
    numberedNotes();
    // The re-dice keeps every step as it is, so each step start shows as one note-on.
    riff.getDice().setLockPitch (true);
    riff.getDice().setLockDensity (true);
    riff.setRange ({ 2, 5 });
    riff.setInfinity (true);
    riff.setInfinityTimes (2);

    // The counter as each step begins: placing counts nothing, each return to step 2 counts one,
    // and the second one re-dices and clears it.
    std::vector<int> counts;

    for (i64 t = 0; t < 851; ++t)
        if (! times (render (t, t + 1), "on").empty())
            counts.push_back (zt::play (riff).loopCounter);

    EXPECT_EQ (counts, (std::vector<int> { 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 0 }));

    // A stop clears the count; ping-pong counts one loop at each turn.
    render (1000, 1200);
    EXPECT_EQ (zt::play (riff).loopCounter, 1);
    playhead.isPlaying = false;
    render (1200, 1201);
    EXPECT_EQ (zt::play (riff).loopCounter, 0);
    EXPECT_FALSE (zt::play (riff).running);

    riff.setInfinityTimes (100);
    riff.setMotion (Motion::pingPong);
    playhead.isPlaying = true;
    render (0, 200); // 2 3 4 5
    EXPECT_EQ (zt::play (riff).loopCounter, 0);
    render (200, 201); // the held 5 turns
    EXPECT_EQ (zt::play (riff).loopCounter, 1);
    render (201, 600); // 4 3 2, the held 2 turns
    EXPECT_EQ (zt::play (riff).loopCounter, 2);

    riff.setInfinity (false);
    render (600, 2000);
    EXPECT_EQ (zt::play (riff).loopCounter, 2) << "with infinity off no loop is counted";
}

TEST_F (Clock, InfinityRedicesOnTheCountedLoop)
{
    numberedNotes();
    riff.setRange ({ 2, 5 });
    riff.setInfinity (true);
    riff.setInfinityTimes (2);
    zt::RiffRecorder rec (riff);
    rec.take();

    // Steps of 50 samples: the range loops every 200, so the second return to step 2 is at 400.
    render (0, 400, 1);
    EXPECT_TRUE (rec.take().empty());
    render (400, 401, 1);
    EXPECT_EQ (rec.take(), (E { "pattern" }));
    EXPECT_EQ (riff.getStep (40).pitch, 100) << "steps beyond the count are not redrawn";
    render (401, 800, 7);
    EXPECT_TRUE (rec.take().empty());
    render (800, 801);
    EXPECT_EQ (rec.take(), (E { "pattern" }));
}

TEST_F (Clock, TieJoinsEqualPitchesIntoOneNote)
{
    riff.setRange ({ 0, 3 });
    zt::step (riff, 0) = note (60);
    zt::step (riff, 1) = note (60);
    zt::step (riff, 2) = note (62);
    zt::step (riff, 3) = note (64, 1, 50);
    riff.setTie (true);

    EXPECT_EQ (render (0, 260), (E { "0:on60", "100:off60", "100:on62", "150:off62", "151:on64", "176:off64", "200:on60" }));
}

TEST_F (Clock, TieStartsATiedStepWhenNothingSounds)
{
    zt::step (riff, 0) = note (60);
    zt::step (riff, 1) = note (60);
    zt::step (riff, 2) = note (62);
    riff.setTie (true);

    // The transport starts on step 1, tied to step 0, which never sounded.
    EXPECT_EQ (render (51, 120), (E { "51:on60", "100:off60", "100:on62" }));

    // A one-step range with tie sounds one endless note.
    Riff single (playhead, 0);
    zt::step (single, 5) = note (65);
    single.setRange ({ 5, 5 });
    single.setTie (true);
    juce::MidiBuffer midi;
    playhead.timeInSamples = 0;
    single.getNextAudioBlock (juce::AudioSourceChannelInfo (nullptr, 0, 1000), midi);
    ASSERT_EQ (midi.getNumEvents(), 1);
    EXPECT_TRUE ((*midi.begin()).getMessage().isNoteOn());
    EXPECT_TRUE (single.isSounding());
}

TEST_F (Clock, SustainHoldsANoteUntilTheNextNote)
{
    riff.setRange ({ 0, 3 });
    zt::step (riff, 0) = note (60, 1, 10);
    zt::step (riff, 3) = note (63, 1, 10);
    riff.setSustain (true);

    EXPECT_EQ (render (0, 260), (E { "0:on60", "151:off60", "151:on63", "200:off63", "200:on60" }));
}

TEST_F (Clock, RatchetsSplitTheStepEvenly)
{
    // Three notes in a 50-sample step start at 0, 17 and 34; two at 0 and 25, with nothing extra
    // on the step's last sample.
    zt::step (riff, 0) = note (60, 3);
    zt::step (riff, 2) = note (62, 2);
    EXPECT_EQ (render (0, 160), (E { "0:on60", "17:off60", "17:on60", "34:off60", "34:on60", "51:off60", "100:on62", "125:off62", "125:on62", "151:off62" }));
}

TEST_F (Clock, SustainedRatchetsGoOnOverAnEmptyStep)
{
    riff.setRange ({ 0, 2 });
    zt::step (riff, 0) = note (60, 2, 100, 50);
    zt::step (riff, 2) = note (62);
    riff.setSustain (true);

    juce::MidiBuffer midi;
    playhead.timeInSamples = 0;
    riff.getNextAudioBlock (juce::AudioSourceChannelInfo (nullptr, 0, 101), midi);

    E events;
    std::vector<int> velocities;
    for (const auto meta : midi)
    {
        events.push_back (describe (meta.getMessage(), meta.samplePosition));
        if (meta.getMessage().isNoteOn() && meta.getMessage().getNoteNumber() == 60)
            velocities.push_back (meta.getMessage().getVelocity());
    }

    EXPECT_EQ (events, (E { "0:on60", "25:off60", "25:on60", "51:off60", "51:on60", "75:off60", "75:on60", "100:off60", "100:on62" }));

    // The carried-on notes keep the first step's volume (50 %).
    EXPECT_EQ (velocities, (std::vector<int> { 64, 64, 64, 64 }));

    // Only a sounding note is carried on: after a stop, a start on the empty step stays silent.
    // Step 0 again at 151, then the empty step 1 carries its notes on from 200.
    EXPECT_EQ (times (render (101, 240), "on"), (std::vector<i64> { 151, 175, 200, 225 }));
    playhead.isPlaying = false;
    EXPECT_EQ (render (240, 250), (E { "249:off60" }));
    playhead.isPlaying = true;
    EXPECT_TRUE (render (351, 400).empty());
}

TEST_F (Clock, ATransportStartedInsideAStepWaitsForTheNextStep)
{
    struct Case
    {
        i64 start;
        i64 firstOn;
    };

    // 51 is the first sample of the second step: it plays.
    for (auto c : { Case { 0, 0 }, Case { 20, 51 }, Case { 51, 51 }, Case { 52, 100 }, Case { 100, 100 }, Case { 199, 200 } })
    {
        SCOPED_TRACE (c.start);
        Riff r (playhead, 0);
        r.setPitchForAllSteps (60);
        juce::MidiBuffer midi;
        playhead.timeInSamples = c.start;
        r.getNextAudioBlock (juce::AudioSourceChannelInfo (nullptr, 0, 300), midi);
        ASSERT_GT (midi.getNumEvents(), 0);
        EXPECT_EQ (c.start + (*midi.begin()).samplePosition, c.firstOn);
    }

    // At 44.1 kHz, 100 samples into a step.
    playhead.setSamplesPerBar (88200.0);
    riff.setPitchForAllSteps (60);
    EXPECT_EQ (times (render (100, 6000, 512), "on"), (std::vector<i64> { 5513 }));
}

TEST_F (Clock, StoppingEndsTheNoteAndTheNextStartPlacesAgain)
{
    numberedNotes();
    riff.setSustain (true);
    EXPECT_EQ (render (0, 130), (E { "0:on60", "51:off60", "51:on61", "100:off61", "100:on62" }));

    playhead.isPlaying = false;
    EXPECT_EQ (render (130, 146, 16), (E { "145:off62" }));
    EXPECT_FALSE (zt::play (riff).running);
    EXPECT_FALSE (riff.isSounding());
    EXPECT_TRUE (render (146, 900).empty());

    // Timeline step 20 plays step 20 mod 16 = 4.
    playhead.isPlaying = true;
    EXPECT_EQ (render (1000, 1001), (E { "1000:on64" }));
}

TEST_F (Clock, AnInactiveRiffEndsItsNoteAndGoesOnFromItsStep)
{
    numberedNotes();
    riff.setSustain (true);
    render (0, 130);

    riff.setActive (false);
    EXPECT_EQ (render (130, 146, 16), (E { "145:off62" }));
    EXPECT_TRUE (render (146, 420).empty());
    EXPECT_TRUE (zt::play (riff).running);

    // The last sample it played was 129, in step 2 at 0.58: 420 lies in timeline step 8 at 0.4,
    // so the riff takes one step there, to step 3.
    riff.setActive (true);
    EXPECT_EQ (render (420, 460), (E { "420:on63", "451:off63", "451:on64" }));
}

TEST_F (Clock, AJumpOfTheHostPositionTakesOneStep)
{
    numberedNotes();
    render (0, 130);
    EXPECT_EQ (render (1000, 1001), (E { "1000:off62", "1000:on63" }));

    // A later position inside the same step as before, but further in: no step change.
    EXPECT_TRUE (render (1030, 1031).empty());
}

TEST_F (Clock, VelocityAndChannelOfTheMessages)
{
    struct Case
    {
        u8 volume;
        int velocity;
    };

    riff.setRange ({ 0, 4 });
    const Case cases[] = { { 0, 0 }, { 10, 13 }, { 50, 64 }, { 80, 102 }, { 100, 127 } };

    for (int i = 0; i < 5; ++i)
        zt::step (riff, i) = note (60 + i, 1, 50, cases[i].volume);

    juce::MidiBuffer midi;
    playhead.timeInSamples = 0;
    riff.getNextAudioBlock (juce::AudioSourceChannelInfo (nullptr, 0, 250), midi);

    std::vector<std::string> ons;
    for (const auto meta : midi)
        if ((meta.data[0] & 0xf0) == 0x90)
            ons.push_back (zt::bytes (meta.getMessage()));

    // Velocity 0 is still sent as a note-on.
    EXPECT_EQ (ons, (std::vector<std::string> { "90 3c 00", "90 3d 0d", "90 3e 40", "90 3f 66", "90 40 7f" }));

    // The channel comes from the block's input (the riff's output connection); a riff on its own
    // plays on its number.
    RiffInput onChannel3;
    onChannel3.channel = 3;

    for (bool alone : { false, true })
    {
        Riff r (playhead, alone ? 2 : 1);
        zt::step (r, 0) = note (60, 1, 50);
        midi.clear();

        if (alone)
            r.getNextAudioBlock (juce::AudioSourceChannelInfo (nullptr, 0, 40), midi);
        else
            r.getNextAudioBlock (juce::AudioSourceChannelInfo (nullptr, 0, 40), midi, onChannel3);

        E sent;
        for (const auto meta : midi)
            sent.push_back (zt::bytes (meta.getMessage()));
        EXPECT_EQ (sent, (E { "92 3c 66", "82 3c 00" }));
    }
}

TEST_F (Clock, KeyboardModeTransposesAndSilencesTheEditTarget)
{
    Riff target (playhead, 0), other (playhead, 1);
    target.setEditTarget (true);
    ASSERT_TRUE (target.getScale().setType (3)); // Major

    for (auto* r : { &target, &other })
    {
        r->setSustain (true);
        zt::step (*r, 0) = note (61);
        zt::step (*r, 2) = note (60);
    }

    RiffInput keyboard;
    keyboard.keyboardMode = true;
    keyboard.keyHeld = true;
    keyboard.key = 64;

    auto play = [&] (Riff& r, i64 from, i64 to) {
        E out;
        juce::MidiBuffer midi;
        for (i64 t = from; t < to; t += 10)
        {
            playhead.timeInSamples = t;
            midi.clear();
            keyboard.channel = r.getRiffIndex() + 1;
            r.getNextAudioBlock (juce::AudioSourceChannelInfo (nullptr, 0, 10), midi, keyboard);
            for (const auto meta : midi)
                out.push_back (describe (meta.getMessage(), t + meta.samplePosition));
        }
        return out;
    };

    // 61 + 4 = 65 is in C major; 60 + 4 = 64 too. The other riff plays as written.
    EXPECT_EQ (play (target, 0, 30), (E { "0:on65" }));
    EXPECT_EQ (play (other, 0, 30), (E { "0:on61" }));

    // Released: the note ends on the block's first sample, and nothing starts while no key is held.
    keyboard.keyHeld = false;
    EXPECT_EQ (play (target, 30, 310), (E { "30:off65" }));
    EXPECT_EQ (play (other, 30, 310), (E { "100:off61", "100:on60" }));

    // Held again, a semitone up: the next note plays, 61 + 1 = 62; then 60 + 1 = 61, out of the
    // scale, is fitted upwards to 62.
    keyboard.keyHeld = true;
    keyboard.key = 61;
    EXPECT_EQ (play (target, 310, 850), (E { "800:on62" }));
    EXPECT_EQ (play (target, 850, 910), (E { "900:off62", "900:on62" }));

    // Keyboard mode off: untransposed, and a released key silences nothing.
    keyboard.keyboardMode = false;
    keyboard.keyHeld = false;
    EXPECT_EQ (play (target, 910, 1610), (E { "1600:off62", "1600:on61" }));
}

TEST_F (Clock, BlockSizesAndOffsetsDoNotChangeTheEvents)
{
    struct Case
    {
        int blockSize, offset;
    };

    for (bool sustain : { false, true })
    {
        auto configured = [&] {
            auto r = std::make_unique<Riff> (playhead, 0);
            r->setRange ({ 1, 6 });
            r->setMotion (Motion::pingPong);
            r->setShuffle (30.0);
            r->setTie (! sustain);
            r->setSustain (sustain);
            auto& steps = zt::fields (*r).steps;
            steps[1] = note (60, 1, 80);
            steps[2] = note (60, 1, 40);
            steps[3] = note (63, 3, 100, 90);
            steps[5] = note (65, 2, 60);
            steps[6] = note (67, 1, 33, 20);
            return r;
        };

        // One long block is the reference.
        const auto reference = render (*configured(), 0, 5000, 5000);
        ASSERT_GT (reference.size(), 40u);

        for (auto c : { Case { 1, 0 }, Case { 7, 0 }, Case { 13, 5 }, Case { 64, 0 }, Case { 333, 17 } })
        {
            SCOPED_TRACE (std::to_string (sustain) + " " + std::to_string (c.blockSize));
            EXPECT_EQ (render (*configured(), 0, 5000, c.blockSize, c.offset), reference);
        }
    }
}

TEST_F (Clock, JumpingOverQuietSamplesGivesTheEventsOfEverySample)
{
    // A block is rendered by jumping from one sample where something may happen to the next.
    // Fractional step lengths, shuffle, up to eight ratchets, every kind of hold, host jumps
    // (into a pre-roll too), stops, edits and the silence of keyboard mode put the jumps' ends on
    // awkward samples.
    juce::Random random (20240611);
    size_t events = 0;

    for (int config = 0; config < 40; ++config)
    {
        SCOPED_TRACE (config);
        playhead.setSamplesPerBar (3000.0 + random.nextDouble() * 40000.0);
        playhead.isPlaying = true;

        Riff jumping (playhead, 0), everySample (playhead, 0);
        zt::clock (everySample).setRenderEverySample (true);
        RiffInput input;
        input.keyboardMode = random.nextInt (3) == 0;
        jumping.setEditTarget (true);
        everySample.setEditTarget (true);

        const auto both = [&] (auto edit) { edit (jumping); edit (everySample); };
        const auto busySteps = [&] {
            for (u8 i = 0; i < 64; ++i)
            {
                const auto s = random.nextInt (5) == 0 ? Step() : note (48 + random.nextInt (4), (u8) (1 + random.nextInt (8)), (u8) random.nextInt (101));
                both ([&] (Riff& r) { r.setStep (i, s); });
            }
        };

        busySteps();
        const auto end = (u8) (8 + random.nextInt (56));
        const auto quantization = (NoteLength) (5 + random.nextInt (7));
        const auto shuffle = random.nextInt (4) == 0 ? 0.0 : random.nextDouble() * 100.0;
        const auto motion = (Motion) random.nextInt (3);
        const bool tie = random.nextBool(), sustain = random.nextInt (3) == 0;

        both ([&] (Riff& r) {
            r.setStepsCount (64);
            r.setRange ({ 0, end });
            r.setQuantization (quantization);
            r.setShuffle (shuffle);
            r.setMotion (motion);
            r.setTie (tie);
            r.setSustain (sustain);
        });

        i64 t = 0;

        for (int block = 0; block < 120; ++block)
        {
            const int n = random.nextInt (6) == 0 ? 1 + random.nextInt (4) : 1 + random.nextInt (1500);
            const int offset = random.nextInt (6) == 0 ? random.nextInt (n) : 0;

            if (random.nextInt (50) == 0)
                playhead.isPlaying = ! playhead.isPlaying;

            if (random.nextInt (40) == 0)
                busySteps();

            if (random.nextInt (40) == 0)
            {
                const auto s = random.nextDouble() * 100.0;
                both ([&] (Riff& r) { r.setShuffle (s); });
            }

            input.keyHeld = random.nextInt (4) != 0;
            playhead.timeInSamples = t;
            juce::MidiBuffer a, b;
            jumping.getNextAudioBlock (juce::AudioSourceChannelInfo (nullptr, offset, n - offset), a, input);
            everySample.getNextAudioBlock (juce::AudioSourceChannelInfo (nullptr, offset, n - offset), b, input);

            const auto describeAll = [] (const juce::MidiBuffer& midi) {
                E out;
                for (const auto meta : midi)
                    out.push_back (describe (meta.getMessage(), meta.samplePosition));
                return out;
            };

            ASSERT_EQ (describeAll (a), describeAll (b)) << "block " << block << " at " << t;
            ASSERT_EQ (zt::play (std::as_const (jumping)).prevPosInStep, zt::play (everySample).prevPosInStep) << "block " << block;
            ASSERT_EQ (zt::play (std::as_const (jumping)).noteOffCounter, zt::play (everySample).noteOffCounter) << "block " << block;
            ASSERT_EQ (jumping.getUiStep(), everySample.getUiStep()) << "block " << block;
            events += (size_t) b.getNumEvents();

            t += n;

            // Now and then the host jumps, back into a pre-roll as well.
            if (random.nextInt (25) == 0)
                t = random.nextBool() ? -random.nextInt (2000) : t + random.nextInt (100000) - 30000;
        }
    }

    EXPECT_GT (events, 5000u);
}

TEST_F (Clock, SmallBlocksAndShortJumpsBackGiveTheEventsOfEverySample)
{
    // What the clock measures of a step and its ratchets lasts over many small blocks: blocks of
    // 32 samples and fewer, the host now and then a few samples back, edits of the shuffle and the
    // quantization on the way.
    juce::Random random (77031);
    size_t events = 0;

    for (int config = 0; config < 30; ++config)
    {
        SCOPED_TRACE (config);
        playhead.setSamplesPerBar (2000.0 + random.nextDouble() * 30000.0);
        playhead.isPlaying = true;

        Riff jumping (playhead, 0), everySample (playhead, 0);
        zt::clock (everySample).setRenderEverySample (true);
        const auto both = [&] (auto edit) { edit (jumping); edit (everySample); };

        for (u8 i = 0; i < 64; ++i)
        {
            const auto s = random.nextInt (6) == 0 ? Step() : note (48 + random.nextInt (4), (u8) (1 + random.nextInt (8)), (u8) random.nextInt (101));
            both ([&] (Riff& r) { r.setStep (i, s); });
        }

        const auto end = (u8) (4 + random.nextInt (60));
        const auto quantization = (NoteLength) (5 + random.nextInt (7));
        const auto shuffle = random.nextDouble() * 100.0;
        const auto motion = (Motion) random.nextInt (3);
        const bool tie = random.nextBool(), sustain = random.nextInt (4) == 0;

        both ([&] (Riff& r) {
            r.setStepsCount (64);
            r.setRange ({ 0, end });
            r.setQuantization (quantization);
            r.setShuffle (shuffle);
            r.setMotion (motion);
            r.setTie (tie);
            r.setSustain (sustain);
        });

        i64 t = 0;

        for (int block = 0; block < 600; ++block)
        {
            const int n = random.nextBool() ? 32 : 1 + random.nextInt (40);

            if (random.nextInt (100) == 0)
            {
                const auto newShuffle = random.nextDouble() * 100.0;
                const auto newQuantization = (NoteLength) (5 + random.nextInt (7));
                both ([&] (Riff& r) { r.setShuffle (newShuffle); r.setQuantization (newQuantization); });
            }

            playhead.timeInSamples = t;
            juce::MidiBuffer a, b;
            jumping.getNextAudioBlock (juce::AudioSourceChannelInfo (nullptr, 0, n), a);
            everySample.getNextAudioBlock (juce::AudioSourceChannelInfo (nullptr, 0, n), b);

            E ea, eb;
            for (const auto meta : a)
                ea.push_back (describe (meta.getMessage(), meta.samplePosition));
            for (const auto meta : b)
                eb.push_back (describe (meta.getMessage(), meta.samplePosition));

            ASSERT_EQ (ea, eb) << "block " << block << " at " << t;
            ASSERT_EQ (zt::play (std::as_const (jumping)).prevPosInStep, zt::play (everySample).prevPosInStep) << "block " << block;
            ASSERT_EQ (jumping.getUiStep(), everySample.getUiStep()) << "block " << block;
            events += eb.size();

            t += n;

            if (random.nextInt (6) == 0)
                t -= random.nextInt (40);
        }
    }

    EXPECT_GT (events, 5000u);
}

TEST_F (Clock, QuietBlocksPassedWithoutTheLockFollowEveryChangeBetweenBlocks)
{
    // Blocks of 32 inside a step measured before pass without the riff lock. A change between
    // blocks, to the riff or from the host, must reach the next block: the events, the play state
    // and the band equal those of the every-sample renderer after every block. Each change is made
    // at varied points of a step and undone again.
    struct Case
    {
        const char* name;
        std::function<void (Riff&, bool on)> riff; // made to both riffs
        std::function<void (RiffInput&, Playhead&, i64& t, bool on)> host;
    };

    const Case cases[] = {
        { "steps", [] (Riff& r, bool on) { for (u8 i = 0; i < 16; ++i) r.setStep (i, note (on ? 70 : 60 + i, 1, on ? 10 : 60)); }, {} },
        { "a step's field written directly", [] (Riff& r, bool on) { zt::step (r, 5).duration = on ? 5 : 60; }, {} },
        { "erase", [] (Riff& r, bool on) { if (on) r.erase(); }, {} },
        { "active", [] (Riff& r, bool on) { r.setActive (! on); }, {} },
        { "shuffle", [] (Riff& r, bool on) { r.setShuffle (on ? 70.0 : 20.0); }, {} },
        { "quantization", [] (Riff& r, bool on) { r.setQuantization (on ? noteLength1_8 : noteLength1_16); }, {} },
        { "motion", [] (Riff& r, bool on) { r.setMotion (on ? Motion::backwards : Motion::forward); }, {} },
        { "range", [] (Riff& r, bool on) { r.setRange ({ (u8) (on ? 3 : 0), 11 }); }, {} },
        { "sustain", [] (Riff& r, bool on) { r.setSustain (on); }, {} },
        { "band look-ahead", [] (Riff& r, bool on) { r.setSamplesPerBlock (on ? 400 : 32); }, {} },
        { "sounding note ended elsewhere", [] (Riff& r, bool on) { if (on) r.forgetSoundingNote(); }, {} },
        { "a ratcheted step's density written directly", [] (Riff& r, bool on) { zt::step (r, 7).density = on ? 5 : 3; }, {} },
        { "keyboard silence", {}, [] (RiffInput& input, Playhead&, i64&, bool on) { input.keyboardMode = on; } },
        { "keyboard transposing", {}, [] (RiffInput& input, Playhead&, i64&, bool on) {
             input.keyboardMode = input.keyHeld = on;
             input.key = 65;
         } },
        { "keyboard transposing ended beside an edit", [] (Riff& r, bool) { r.setTie (false); }, [] (RiffInput& input, Playhead&, i64&, bool on) {
             input.keyboardMode = input.keyHeld = on;
             input.key = 65; } },
        { "output channel", {}, [] (RiffInput& input, Playhead&, i64&, bool on) { input.channel = on ? 9 : 1; } },
        { "tempo", {}, [] (RiffInput&, Playhead& p, i64&, bool on) { p.setSamplesPerBar (on ? 20000.0 : 24000.0); } },
        { "transport", {}, [] (RiffInput&, Playhead& p, i64&, bool on) { p.isPlaying = ! on; } },
        { "host jump forward", {}, [] (RiffInput&, Playhead&, i64& t, bool) { t += 700; } },
        { "host jump back", {}, [] (RiffInput&, Playhead&, i64& t, bool) { t -= 100; } },
        { "host one sample on", {}, [] (RiffInput&, Playhead&, i64& t, bool) { t += 1; } },
    };

    // Then with ratchets on every step, which restart their note in blocks passed without the lock.
    for (size_t run = 0; run < 2 * std::size (cases); ++run)
    {
        const auto& c = cases[run % std::size (cases)];
        const bool allRatcheted = run >= std::size (cases);
        SCOPED_TRACE (c.name);
        SCOPED_TRACE (allRatcheted ? "every step in ratchets" : "every fourth step in ratchets");
        playhead.setSamplesPerBar (24000.0); // a "1/16" step of 1,500 samples
        playhead.isPlaying = true;

        Riff jumping (playhead, 0), everySample (playhead, 0);
        zt::clock (everySample).setRenderEverySample (true);
        RiffInput input;

        for (auto* r : { &jumping, &everySample })
        {
            r->setEditTarget (true);
            r->setSamplesPerBlock (32);
            r->setShuffle (20.0);
            r->setRange ({ 0, 11 });

            // Notes of several lengths, every fourth in three ratchets (or each in two to eight).
            for (u8 i = 0; i < 16; ++i)
            {
                const int ratchets = allRatcheted ? 2 + i % 7 : (i % 4 == 3 ? 3 : 1);
                r->setStep (i, note (60 + i, (u8) ratchets, (u8) (20 + 7 * i)));
            }
        }

        size_t events = 0;
        i64 t = 0;

        for (int block = 0; block < 1200; ++block)
        {
            if (block == 290 || block == 530 || block == 777 || block == 1003)
            {
                const bool on = block == 290 || block == 777;

                if (c.riff)
                {
                    c.riff (jumping, on);
                    c.riff (everySample, on);
                }

                if (c.host)
                    c.host (input, playhead, t, on);
            }

            playhead.timeInSamples = t;
            juce::MidiBuffer a, b;
            jumping.getNextAudioBlock (juce::AudioSourceChannelInfo (nullptr, 0, 32), a, input);
            everySample.getNextAudioBlock (juce::AudioSourceChannelInfo (nullptr, 0, 32), b, input);

            // Every byte: a ratchet's note-on repeats the channel and velocity of the note.
            E ea, eb;
            for (const auto meta : a)
                ea.push_back (describe (meta.getMessage(), meta.samplePosition) + " " + zt::bytes (meta.getMessage()));
            for (const auto meta : b)
                eb.push_back (describe (meta.getMessage(), meta.samplePosition) + " " + zt::bytes (meta.getMessage()));

            // Read without getState's writable form, which would drop what the clock knows.
            const auto& pj = zt::play (std::as_const (jumping));
            const auto& pe = zt::play (std::as_const (everySample));
            ASSERT_EQ (ea, eb) << "block " << block;
            ASSERT_EQ (pj.prevPosInStep, pe.prevPosInStep) << "block " << block;
            ASSERT_EQ (pj.prevStepIndex, pe.prevStepIndex) << "block " << block;
            ASSERT_EQ (pj.noteOffCounter, pe.noteOffCounter) << "block " << block;
            ASSERT_EQ (pj.noteOn, pe.noteOn) << "block " << block;
            ASSERT_EQ (jumping.getUiStep(), everySample.getUiStep()) << "block " << block;
            ASSERT_EQ (jumping.getUiDirection(), everySample.getUiDirection()) << "block " << block;
            events += eb.size();
            t += 32;
        }

        EXPECT_GT (events, 10u);
    }
}

TEST_F (Clock, RatchetsInBlocksPassedWithoutTheLockGiveTheEventsOfEverySample)
{
    // Four ratchets of 50 samples in each "1/4" step of 200. The step's last sample lies at
    // position 1, where the fourth multiple is reached and yet no ratchet starts: blocks of 67 end
    // there (134 to 200), blocks of 50 and 25 start on each ratchet, blocks of 3 pass most.
    for (const int blockSize : { 67, 50, 25, 3 })
    {
        SCOPED_TRACE (blockSize);
        Riff jumping (playhead, 0), everySample (playhead, 0);
        zt::clock (everySample).setRenderEverySample (true);

        for (auto* r : { &jumping, &everySample })
        {
            r->setQuantization (noteLength1_4);
            r->setRange ({ 0, 3 });

            for (int i = 0; i < 4; ++i)
                zt::step (*r, i) = note (60 + i, 4);
        }

        const auto expected = render (everySample, 0, 4000, blockSize);
        EXPECT_EQ (render (jumping, 0, 4000, blockSize), expected);
        EXPECT_EQ (times (expected, "on").size(), 80u);
    }
}

TEST_F (Clock, HostJumpsInsideARatchetGiveTheEventsOfEverySample)
{
    // A "1/4" step of 200 samples in four ratchets of 50. The host plays blocks of 16 into a
    // ratchet, then jumps: a jump back inside the same ratchet starts it again, and what the clock
    // measured before the jump must not hide that.
    struct Case
    {
        i64 jumpFrom, jumpTo;
    };

    const Case cases[] = {
        { 240, 215 }, // back inside the ratchet
        { 240, 190 }, // back into the step before
        { 240, 245 }, // on inside the ratchet
        { 240, 262 }, // on into the next ratchet
        { 256, 201 }, // back to the step's second sample
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.jumpFrom) + " to " + std::to_string (c.jumpTo));
        Riff jumping (playhead, 0), everySample (playhead, 0);
        zt::clock (everySample).setRenderEverySample (true);

        for (auto* r : { &jumping, &everySample })
        {
            r->setQuantization (noteLength1_4);

            for (int i = 0; i < 4; ++i)
                zt::step (*r, i) = note (60 + i, 4);
        }

        const auto play = [&] (Riff& r, i64 from, i64 to) {
            E out;

            for (i64 t = from; t < to; t += 16)
            {
                juce::MidiBuffer midi;
                playhead.timeInSamples = t;
                r.getNextAudioBlock (juce::AudioSourceChannelInfo (nullptr, 0, (int) std::min<i64> (16, to - t)), midi);

                for (const auto meta : midi)
                    out.push_back (describe (meta.getMessage(), t + meta.samplePosition));
            }

            return out;
        };

        for (auto* r : { &jumping, &everySample })
            play (*r, 0, c.jumpFrom);

        const auto expected = play (everySample, c.jumpTo, 500);
        EXPECT_EQ (play (jumping, c.jumpTo, 500), expected);
        EXPECT_FALSE (expected.empty());
    }
}

TEST_F (Clock, ThePlayPositionBandShowsTheStepDueTwoBlocksAhead)
{
    struct Case
    {
        Motion motion;
        SequencerRange range;
        i64 until;
        int blockSize;
        int uiStep;
        int uiDirection;
    };

    // After 0..39 the riff stands at 0.78 of timeline step 0; two blocks of 64 on, timeline step 2
    // is at 0.56: the next step shows. After 0..19 (0.38) it is not yet due.
    const Case cases[] = {
        { Motion::forward, { 0, 15 }, 40, 64, 1, 1 },
        { Motion::forward, { 0, 15 }, 20, 64, 0, 1 },
        { Motion::forward, { 2, 2 }, 40, 64, 2, 1 },
        { Motion::backwards, { 0, 3 }, 40, 64, 2, -1 },
        { Motion::pingPong, { 0, 3 }, 40, 64, 1, 1 },
        // Held at the end 1 with the turn not yet due, then due: the step after it walks down.
        { Motion::pingPong, { 0, 1 }, 60, 64, 1, 1 },
        { Motion::pingPong, { 0, 1 }, 90, 64, 1, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.motion);
        Riff r (playhead, 0);
        r.setMotion (c.motion);
        r.setRange (c.range);
        r.setSamplesPerBlock (c.blockSize);
        juce::MidiBuffer midi;
        playhead.timeInSamples = 0;
        r.getNextAudioBlock (juce::AudioSourceChannelInfo (nullptr, 0, (int) c.until), midi);
        EXPECT_EQ (r.getUiStep(), c.uiStep);
        EXPECT_EQ (r.getUiDirection(), c.uiDirection);
    }
}

TEST_F (Clock, NothingHappensWithoutAUsableTempoOrAnySamples)
{
    riff.setPitchForAllSteps (60);

    juce::MidiBuffer midi;
    riff.getNextAudioBlock (juce::AudioSourceChannelInfo (nullptr, 0, 0), midi);
    EXPECT_TRUE (midi.isEmpty());
    EXPECT_FALSE (zt::play (riff).running);

    // A playhead that was never given a tempo.
    Playhead fresh;
    fresh.isPlaying = true;
    Riff r (fresh, 0);
    r.setPitchForAllSteps (60);
    r.getNextAudioBlock (juce::AudioSourceChannelInfo (nullptr, 0, 1000), midi);
    EXPECT_TRUE (midi.isEmpty());
    EXPECT_FALSE (zt::play (r).running);

    // A tempo that collapses while a note sounds stops the riff like a stopped transport.
    render (0, 10);
    ASSERT_TRUE (riff.isSounding());
    playhead.setSamplesPerBar (0.0);
    EXPECT_EQ (render (10, 20, 10), (E { "19:off60" }));
    EXPECT_FALSE (zt::play (riff).running);
}

TEST_F (Clock, EraseEndsTheSoundingNoteAtTheNextSample)
{
    zt::step (riff, 0) = note (60);
    riff.setSustain (true);
    render (0, 10);
    riff.erase();
    EXPECT_EQ (render (10, 60), (E { "10:off60" }));
}

TEST (ClockArithmetic, RatchetRemainderIsFmodBitForBit)
{
    // The clock finds ratchets with it where a walk of every sample would use fmod: on a grid, at
    // and beside every multiple of r, and at random positions.
    const auto same = [] (double a, double b) { return std::memcmp (&a, &b, sizeof (double)) == 0; };
    juce::Random random (551);
    int checked = 0;

    for (int n = 2; n <= 8; ++n)
    {
        const double r = 1.0 / n;
        std::vector<double> xs;

        for (int i = 0; i <= 1 << 16; ++i)
            xs.push_back (i / 65536.0);

        for (int k = 0; k <= n; ++k)
        {
            double below = k * r, above = k * r;

            for (int ulps = 0; ulps < 4; ++ulps)
            {
                xs.push_back (below);
                xs.push_back (above);
                below = std::nextafter (below, 0.0);
                above = std::nextafter (above, 2.0);
            }
        }

        for (int i = 0; i < 200000; ++i)
            xs.push_back (random.nextDouble());

        for (double x : xs)
        {
            if (x < 0.0 || x > 1.0)
                continue;

            ASSERT_TRUE (same (RiffClock::ratchetRemainder (x, r), std::fmod (x, r))) << x << " / " << n;
            ++checked;
        }
    }

    EXPECT_GT (checked, 1000000);
}
