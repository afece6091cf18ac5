/*
 * Drives the plug-in processor end to end: it feeds in audio blocks and host MIDI, then reads back
 * the MIDI the processor leaves in the buffer and the lines its fake output devices log. The
 * PluginProcessor fixture owns a test play head and four fake devices that share one log. Each
 * test sets the play head's time, quarter-note position, tempo and play state before a block. At
 * 120 BPM and 48 kHz a quarter note is 24000 samples, and most expected sample positions are
 * derived from that. Further tests cover the saved state blob, the standalone and plug-in wrapper
 * forms, and a large presets file read while the processor is built.
 */
#include "FakeMidiDevices.h"
#include "Recorders.h"
#include "Processor.h"
#include "Storage.h"
#include "TestPlayHead.h"
#include <gtest/gtest.h>
#include <cstring>
#include <limits>
#include <thread>

using namespace zarvel;

namespace
{
// Turns each event into "sample:kind number@channel", so a note-on of key 60 on channel 1 at
// sample 0 reads "0:on60@1". Every message that is neither note-on nor note-off is labelled "cc".
// JUCE counts a note-on with velocity 0 as a note-off here.
zt::Events describe (const juce::MidiBuffer& midi)
{
    zt::Events out;

    for (const auto m : midi)
    {
        const auto msg = m.getMessage();
        out.push_back (std::to_string (m.samplePosition) + (msg.isNoteOn() ? ":on" : msg.isNoteOff() ? ":off"
                                                                                                     : ":cc")
                       + std::to_string (msg.isController() ? msg.getControllerNumber() : msg.getNoteNumber())
                       + "@" + std::to_string (msg.getChannel()));
    }

    return out;
}

// Puts each message at its own sample, 0, 1, 2 and so on, so the buffer keeps the list's order
// when the processor reads it.
juce::MidiBuffer incoming (std::initializer_list<juce::MidiMessage> messages)
{
    juce::MidiBuffer midi;
    int sample = 0;

    for (const auto& m : messages)
        midi.addEvent (m, sample++);

    return midi;
}

/** Four fake output devices, "d1" to "d4"; the processor's MIDI manager sees only these. */
std::unique_ptr<zt::FakeMidiDevices> fourDevices (std::shared_ptr<zt::MidiDeviceLog>& log)
{
    auto devices = std::make_unique<zt::FakeMidiDevices>();

    for (int i = 1; i <= 4; ++i)
        devices->outputs.add ({ "Device " + juce::String (i), "d" + juce::String (i) });

    // The processor takes ownership of the devices, so the log is handed out through the shared
    // pointer and stays readable after the move.
    log = devices->log;
    return devices;
}

// The fixture holds a processor prepared for 48 kHz and 512-sample blocks, which takes its
// position from a test play head the tests control.
struct PluginProcessor : ::testing::Test
{
    PluginProcessor()
    {
        processor.setPlayHead (&host);
        // Both the rate details and prepareToPlay get 48000, the rate from which every expected
        // sample position in these tests is derived.
        processor.setRateAndBufferSizeDetails (48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
    }

    ~PluginProcessor() override
    {
        // Detaches the host play head and drains pending messages while the processor is still
        // alive, since members are destroyed only after this body.
        processor.setPlayHead (nullptr);
        zt::drainMessages();
    }

    /** Runs one block at the host's current position and returns its MIDI as "sample:on60@1" strings. */
    zt::Events run (int n = 512, juce::MidiBuffer input = {})
    {
        juce::AudioBuffer<float> audio (2, n);
        audio.clear();

        // One non-zero sample lets a block show whether the processor clears the audio. With no
        // samples there is nothing to check, so a zero-length block counts as silent.
        if (n > 0)
            audio.setSample (0, 0, 0.5f);

        processor.processBlock (audio, input);
        silent = n == 0 || audio.getMagnitude (0, n) == 0.0f;
        // processBlock writes its output MIDI into the buffer it was given, so the input buffer
        // now holds the processor's events.
        return describe (input);
    }

    /** Runs one block at a host time (120 BPM at 48 kHz: 24000 samples per quarter note). */
    zt::Events block (juce::int64 time, int n = 512, juce::MidiBuffer input = {})
    {
        host.time = time;
        // Keeps the quarter-note position consistent with the time; for example, time 48000 gives
        // 2.0 quarter notes.
        host.ppq = (double) time / 24000.0;
        return run (n, std::move (input));
    }

    // Indexes the manager's sequencers without a range check; the tests use 0 to 3.
    Riff& riff (int i) { return *processor.manager.sequencers[(size_t) i]; }
    MidiManager& midi() { return processor.manager.midiManager; }
    Playhead& playhead() { return processor.playhead; }

    /** Connects riff k to device k + 1 and forgets the log of opening them. */
    void connectAllDevices()
    {
        // Passes k + 1 as the device, so riff 0 goes to the first fake device and riff 3 to the
        // fourth.
        for (u8 k = 0; k < 4; ++k)
            midi().setOutputConnectionDevice (k, (u8) (k + 1));

        // Opening the devices writes to the log. Taking those entries here leaves the log holding
        // only what later blocks send.
        log->take();
    }

    // Declared first, so the processor built below keeps its files in this folder, and the folder
    // outlives the processor.
    zt::ScopedUserFolder userFolder;
    // Declared before processor because fourDevices assigns it while the processor is being built,
    // and members are constructed in declaration order.
    std::shared_ptr<zt::MidiDeviceLog> log;
    zt::TestPlayHead host;
    Processor processor { fourDevices (log) };
    // Set by run: true when the block's audio came back all zero.
    bool silent = false;
};
}

// Pins the processor's fixed identity: one program, no tail, MIDI in and out, no input channels,
// and a two-channel output bus named "Output".
TEST_F (PluginProcessor, Identity)
{
    EXPECT_EQ (processor.getName(), "Zarvel");
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor.acceptsMidi() && processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTotalNumInputChannels(), 0);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_FALSE (processor.isStandalone());
}

TEST_F (PluginProcessor, KeepsItsFilesInTheConfiguredUserFolder)
{
    // XDG_CONFIG_HOME names the folder, as on any Linux desktop.
    EXPECT_EQ (processor.manager.storageFolder, userFolder.folder());
    // Flushing must write the presets file directly into the fixture's folder.
    EXPECT_TRUE (processor.manager.presets->flush());
    EXPECT_TRUE (userFolder.folder().getChildFile ("presets.xml").existsAsFile());
}

TEST_F (PluginProcessor, BusRuleAcceptsMonoOrStereoAndLaterBusesOnlyWhenDisabled)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        std::vector<Set> outputs;
        bool supported;
    };

    // The cases show the rule. An empty layout is accepted and each bus must be mono or stereo,
    // but a bus after the first may also be disabled. A disabled first bus, or any wider channel
    // set, is refused.
    const Case cases[] = {
        { {}, true },
        { { Set::stereo() }, true },
        { { Set::mono() }, true },
        { { Set::create5point1() }, false },
        { { Set::disabled() }, false },
        { { Set::stereo(), Set::mono() }, true },
        { { Set::stereo(), Set::disabled() }, true },
        { { Set::stereo(), Set::quadraphonic() }, false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        for (const auto& set : c.outputs)
            layout.outputBuses.add (set);

        // Input buses are not looked at.
        layout.inputBuses.add (Set::create7point1());

        // On failure, the bus count identifies the case.
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.supported) << c.outputs.size() << " buses";
    }
}

TEST_F (PluginProcessor, RendersRiffNotesSampleExactlyIntoSilentAudio)
{
    // 120 BPM at 48 kHz: a "1/16" step lasts 6000 samples.
    riff (0).setPitchForAllSteps (60);
    // Step one begins at sample 0, so the first block opens the note at once and still hands back
    // cleared audio.
    auto events = block (0);
    EXPECT_TRUE (silent);
    EXPECT_EQ (events, (zt::Events { "0:on60@1" }));

    // Blocks starting at 512 through 5120 all end before sample 6000, so none carries an event.
    for (juce::int64 t = 512; t < 5632; t += 512)
    {
        EXPECT_TRUE (block (t).empty()) << t;
        EXPECT_TRUE (silent) << t;
    }

    // This block covers 5632 to 6143. The step boundary at 6000 lies 368 samples in, so the
    // note-off lands at 368 and the next note-on one sample later.
    events = block (5632);
    // The second step of a pair starts at the first sample past the split.
    EXPECT_EQ (events, (zt::Events { "368:off60@1", "369:on60@1" }));
}

//==============================================================================
TEST_F (PluginProcessor, HostPositionBecomesTheTimeline)
{
    constexpr auto big = std::numeric_limits<juce::int64>::max();
    struct Case
    {
        bool hasTime;
        juce::int64 time;
        bool hasPpq;
        double ppq;
        juce::int64 expected;
    };

    // The cases show how the position is chosen. A non-zero time in samples wins over quarter
    // notes (12345 against 7.0). A zero or missing time falls back to quarter notes × 24000, so
    // 2.0 gives 48000 and 1.0 gives 24000. A NaN quarter position leaves the zero time, and a
    // negative time sets beforeStart.
    const Case cases[] = {
        { true, 0, true, 0.0, 0 },
        { true, 0, true, 2.0, 48000 }, // two quarter notes of half a second each
        { false, 0, true, 1.0, 24000 },
        { true, 12345, true, 7.0, 12345 }, // the time in samples wins over the quarter notes
        { true, 0, true, std::numeric_limits<double>::quiet_NaN(), 0 },
        { true, -100, true, -100.0 / 24000.0, -100 },
    };

    for (const auto& c : cases)
    {
        host.hasTime = c.hasTime;
        host.time = c.time;
        host.hasPpq = c.hasPpq;
        host.ppq = c.ppq;
        run();

        EXPECT_EQ (playhead().timeInSamples, c.expected) << c.time << " / " << c.ppq;
        EXPECT_EQ (playhead().beforeStart.load(), c.expected < 0) << c.time << " / " << c.ppq;
        // The bar and quarter-note lengths depend only on tempo and rate (4 × 24000 and 24000
        // here), so they hold at every position.
        EXPECT_EQ (playhead().samplesPerBar, 96000.0);
        EXPECT_EQ (playhead().noteLengths[3], 24000.0);
    }

    // Absurd host positions are held inside a range the clock can add to without overflowing.
    for (auto time : { big, -big - 1 })
    {
        host.hasTime = true;
        host.time = time;
        EXPECT_TRUE (run().empty()) << time;
        EXPECT_EQ (playhead().timeInSamples > 0, time > 0);
        EXPECT_EQ (playhead().beforeStart.load(), time < 0);
    }

    // With time 0 the quarter position is used, and 1e300 quarter notes, far past any int64 sample
    // count, must still give a positive time.
    host.time = 0;
    host.ppq = 1.0e300;
    run();
    EXPECT_GT (playhead().timeInSamples, 0);
}

TEST_F (PluginProcessor, BlockWithoutPositionContinuesFromTheLastOne)
{
    // LV2 hosts send a position only when the transport changes: notes keep their exact samples.
    enum class Missing
    {
        position,
        timeAndPpq
    };

    // Runs once with no position at all, and once with a position that lacks both time and quarter
    // notes.
    for (auto missing : { Missing::position, Missing::timeAndPpq })
    {
        SCOPED_TRACE ((int) missing);
        // A fresh play head and a note-on at sample 0 give each pass the same starting point.
        host = {};
        riff (0).setPitchForAllSteps (60);
        EXPECT_EQ (block (0), (zt::Events { "0:on60@1" }));

        // What a position without a time carries is not trusted either.
        host.available = missing != Missing::position;
        host.hasTime = host.hasPpq = false;
        host.playing = false;
        host.bpm = 200.0;

        // Each block without a usable position continues from the last one. The timeline moves by
        // exactly 512, playback goes on, and the tempo stays 120 even though the host reports 200
        // and a stopped transport.
        for (juce::int64 t = 512; t < 5632; t += 512)
        {
            EXPECT_TRUE (run().empty());
            EXPECT_EQ (playhead().timeInSamples, t);
            EXPECT_TRUE (playhead().isPlaying);
            EXPECT_EQ (playhead().bpm.load(), 120.0);
        }

        // This block starts at 5632, so the step boundary falls at sample 368, exactly as when the
        // host gave every position.
        EXPECT_EQ (run(), (zt::Events { "368:off60@1", "369:on60@1" }));

        // The host stops: the riff ends its note at once.
        host = {};
        host.playing = false;
        block (0);
    }
}

TEST_F (PluginProcessor, StartsAt120BpmUntilTheHostGivesAUsableTempo)
{
    // With no position at all, the processor starts stopped at time 0 and 120 BPM, so a bar is 4 ×
    // 24000 = 96000 samples.
    host.available = false;
    run();
    EXPECT_EQ (playhead().bpm.load(), 120.0);
    EXPECT_EQ (playhead().samplesPerBar, 96000.0);
    EXPECT_EQ (playhead().timeInSamples, 0);
    EXPECT_FALSE (playhead().isPlaying);

    host.available = true;
    // A zero tempo is ignored, but the rest of the position, including the play state, is taken.
    host.bpm = 0.0;
    block (512);
    EXPECT_EQ (playhead().bpm.load(), 120.0);
    EXPECT_EQ (playhead().samplesPerBar, 96000.0);
    EXPECT_TRUE (playhead().isPlaying);
}

TEST_F (PluginProcessor, UnusableTempoOrSampleRateNeverReachesTheClock)
{
    const double bad[] = { 0.0, -120.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() };

    // Each bad value is tried first as a tempo and then as a sample rate, after a good 100 BPM has
    // been set.
    for (double value : bad)
    {
        SCOPED_TRACE (value);

        host.bpm = 100.0;
        block (0);
        host.bpm = value;
        block (512);
        EXPECT_EQ (playhead().bpm.load(), 100.0);
        // 4 beats × 0.6 s × 48000 = 115200 samples per bar, the 100 BPM value that the bad tempo
        // must not replace.
        EXPECT_EQ (playhead().samplesPerBar, 4.0 * 60.0 / 100.0 * 48000.0);

        // A bad sample rate passed to prepareToPlay must leave the bar length at its 48 kHz value.
        processor.setRateAndBufferSizeDetails (value, 512);
        processor.prepareToPlay (value, 512);
        block (1024);
        EXPECT_EQ (playhead().samplesPerBar, 4.0 * 60.0 / 100.0 * 48000.0);

        // Restores 48 kHz so that the next bad value starts from a good rate.
        processor.setRateAndBufferSizeDetails (48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
    }
}

TEST_F (PluginProcessor, EmptyBlockDoesNothing)
{
    riff (0).setPitchForAllSteps (60);
    block (0);
    // Requests a panic while riff 0's note is sounding.
    midi().panicRequested = true;

    // A zero-length block would put the panic at sample -1; it waits for the next block instead.
    const auto events = block (512, 0, incoming ({ juce::MidiMessage::noteOn (1, 64, 1.0f) }));
    // Nothing from the zero-length block is processed. There is no output and no timeline advance,
    // the panic stays pending, the note-on input goes unread so no key is held, and the riff's
    // note is untouched.
    EXPECT_TRUE (events.empty());
    EXPECT_EQ (playhead().timeInSamples, 0);
    EXPECT_TRUE (midi().panicRequested.load());
    EXPECT_FALSE (midi().keyHeld.load());
    EXPECT_TRUE (riff (0).isSounding());

    // The next real block carries out the panic at its last sample, 511: riff 0's note-off, then
    // controller 123 on channels 1 to 4.
    EXPECT_EQ (block (512), (zt::Events { "511:off60@1", "511:cc123@1", "511:cc123@2", "511:cc123@3", "511:cc123@4" }));
}

TEST_F (PluginProcessor, PreRollRendersOnlyFromTimelineZero)
{
    struct Case
    {
        juce::int64 time;
        zt::Events host;
        std::vector<std::string> device;
    };

    // The devices get their events stamped with the host's rate, so they fall due at the right time.
    const Case cases[] = {
        { -100, { "100:on60@1" }, { "block d1 at 48000: 90 3c 66@100" } },
        { -511, { "511:on60@1" }, { "block d1 at 48000: 90 3c 66@511" } },
        { -512, {}, {} },
        { -5000, {}, {} },
    };

    // Every riff gets a device, so riff 0's notes also reach the first device and its log can be
    // checked per case.
    connectAllDevices();

    // A block at -100 spans -100 to 411, so timeline zero falls 100 samples in and the note-on
    // lands there. At -511 it lands on the last sample, 511. Blocks that end before zero (-512 and
    // -5000) render nothing for the host or the devices.
    for (const auto& c : cases)
    {
        riff (0).setPitchForAllSteps (60);
        host.time = c.time;
        host.ppq = (double) c.time / 24000.0;
        EXPECT_EQ (run(), c.host) << c.time;
        EXPECT_EQ (log->take(), c.device) << c.time;

        // Stop and rewind, ending the note, for the next case.
        host.playing = false;
        block (0);
        host.playing = true;
        // Drops what the stop sent to the devices, so the next case's log holds only its own
        // block.
        log->take();
    }
}

//==============================================================================
TEST_F (PluginProcessor, InputChannelFilterPassesOnlyItsChannel)
{
    struct Case
    {
        u8 inputChannel;
        int channel;
        bool handled;
    };

    // The cases show that input channel 0 accepts every channel, while any other value accepts
    // only its own channel.
    const Case cases[] = {
        { 3, 1, false },
        { 3, 3, true },
        { 0, 1, true },
        { 0, 16, true },
        { 16, 16, true },
    };

    // Maps controller 20 to command 40, so a handled controller value of 127 shows up as a shuffle
    // of 100.
    midi().mapping.setCCForCommandId (40, 20); // "Shuffle"

    for (const auto& c : cases)
    {
        // Shuffle and the held key are reset per case, so each result comes only from this case's
        // two messages.
        riff (0).setShuffle (0.0);
        midi().keyHeld = false;
        midi().inputChannel = c.inputChannel;

        run (512, incoming ({ juce::MidiMessage::controllerEvent (c.channel, 20, 127), juce::MidiMessage::noteOn (c.channel, 64, 1.0f) }));

        EXPECT_EQ (riff (0).getShuffle(), c.handled ? 100.0 : 0.0) << (int) c.inputChannel << "/" << c.channel;
        EXPECT_EQ (midi().keyHeld.load(), c.handled) << (int) c.inputChannel << "/" << c.channel;
    }
}

TEST_F (PluginProcessor, HeldKeyFollowsTheLastKeyPressed)
{
    struct Step
    {
        juce::MidiMessage message;
        bool held;
        int lastKey;
    };

    // Only a release of the last key pressed clears the held state. A note-off or velocity-0
    // note-on of any other key, even one pressed earlier, changes nothing. A note-on on channel 2
    // counts the same as one on channel 1.
    const Step steps[] = {
        { juce::MidiMessage::noteOn (1, 64, 1.0f), true, 64 },
        { juce::MidiMessage::noteOff (1, 60), true, 64 }, // another key: no change
        { juce::MidiMessage::noteOn (1, 67, 0.5f), true, 67 },
        { juce::MidiMessage::noteOn (1, 64, (juce::uint8) 0), true, 67 }, // an earlier key
        { juce::MidiMessage::noteOn (1, 67, (juce::uint8) 0), false, 67 }, // velocity 0 releases
        { juce::MidiMessage::noteOn (2, 70, 1.0f), true, 70 },
        { juce::MidiMessage::noteOff (2, 70), false, 70 },
    };

    for (const auto& s : steps)
    {
        run (512, incoming ({ s.message }));
        EXPECT_EQ (midi().keyHeld.load(), s.held) << s.message.getDescription();
        EXPECT_EQ (midi().lastKey.load(), s.lastKey) << s.message.getDescription();
    }
}

TEST_F (PluginProcessor, QuarterPositionFollowsThePlayingTransport)
{
    // 120 BPM at 48 kHz: a quarter note is 24000 samples.
    struct Case
    {
        bool playing;
        juce::int64 time;
        double position;
    };

    // The position is the fraction into the current quarter note: 12000 / 24000 = 0.5, and 24000 ×
    // 7 + 6000 leaves 6000 / 24000 = 0.25. A stopped transport reports 0, even at 12000.
    for (const auto& c : { Case { true, 0, 0.0 }, Case { true, 12000, 0.5 }, Case { true, 24000 * 7 + 6000, 0.25 },
                           Case { false, 12000, 0.0 } })
    {
        host.playing = c.playing;
        block (c.time);
        EXPECT_DOUBLE_EQ (playhead().quarterPosition.load(), c.position) << c.time << (c.playing ? " playing" : " stopped");
    }
}

TEST_F (PluginProcessor, LearntControllerIsNotAppliedButMappedOneIs)
{
    auto& mapping = midi().mapping;
    // Arms learning for command 40, so the next controller is taken as the one to map.
    mapping.learnCommandId = 40; // "Shuffle"

    // The controller that gets learnt is not also applied, so shuffle stays 0.
    run (512, incoming ({ juce::MidiMessage::controllerEvent (1, 20, 127) }));
    EXPECT_EQ (mapping.getCommandForCC (20), 40);
    EXPECT_EQ (riff (0).getShuffle(), 0.0);

    // Still learning, but 20 already drives "Shuffle": the value is applied.
    run (512, incoming ({ juce::MidiMessage::controllerEvent (1, 20, 127) }));
    EXPECT_EQ (riff (0).getShuffle(), 100.0);

    // Learning another command moves controller 20 to it and leaves the riff alone.
    mapping.learnCommandId = 49; // "Pitch"
    // Within one block, the first message (value 0) is consumed by learning and moves controller
    // 20 to command 49. The second (value 72) is then applied as the pitch, while shuffle keeps
    // its 100.
    run (512, incoming ({ juce::MidiMessage::controllerEvent (1, 20, 0), juce::MidiMessage::controllerEvent (1, 20, 72) }));
    EXPECT_EQ (mapping.getCommandForCC (20), 49);
    EXPECT_EQ (riff (0).getShuffle(), 100.0);
    EXPECT_EQ (riff (0).getPitchForAllSteps(), 72);
}

TEST_F (PluginProcessor, HostMidiIsReplacedByThePendingNoteOffs)
{
    // Riff 0 plays on channel 1 and riff 1 on channel 2, as the first block shows.
    riff (0).setPitchForAllSteps (60);
    riff (1).setPitchForAllSteps (62);
    EXPECT_EQ (block (0), (zt::Events { "0:on60@1", "0:on62@2" }));

    // Routing riff 1 alone queues riff 0's note-off for the host; the host's own MIDI never comes back.
    midi().setPluginMidiOutputRiff (1);
    const auto input = incoming ({ juce::MidiMessage::noteOn (1, 50, 1.0f), juce::MidiMessage::controllerEvent (1, 7, 100),
                                   juce::MidiMessage::pitchWheel (1, 0) });

    // Every input event is dropped: the note-on, the controller and the pitch wheel. Only riff 0's
    // queued note-off appears, at sample 0.
    EXPECT_EQ (block (512, 512, input), (zt::Events { "0:off60@1" }));
    // The note-off is sent only once. With no new step before sample 6000, the third block is
    // empty even though the same input is passed again.
    EXPECT_TRUE (block (1024, 512, input).empty());
}

TEST_F (PluginProcessor, RoutingPicksWhatReachesTheHostWhileEveryDeviceGetsItsRiff)
{
    connectAllDevices();

    for (int k = 0; k < 4; ++k)
        riff (k).setPitchForAllSteps ((u8) (60 + k));

    // Only riff 2 reaches the host, on channel 3, while each of the four devices logs a block
    // stamped with 48000 holding its riff's event at sample 0.
    midi().setPluginMidiOutputRiff (2);
    EXPECT_EQ (block (0), (zt::Events { "0:on62@3" }));
    EXPECT_EQ (log->take(), (std::vector<std::string> { "block d1 at 48000: 90 3c 66@0", "block d2 at 48000: 91 3d 66@0", "block d3 at 48000: 92 3e 66@0", "block d4 at 48000: 93 3f 66@0" }));
}

TEST_F (PluginProcessor, PanicEndsEveryRiffAtTheLastSampleInOrder)
{
    struct Case
    {
        u8 routing;
        zt::Events host;
    };

    // Routing 4 sends every riff to the host, so its panic covers all four channels; routing 2
    // sends only riff 2, on channel 3. In both, each riff in order gets a note-off for its
    // sounding note and then controller 123 on its channel, all at sample 511.
    const Case cases[] = {
        { 4, { "511:off60@1", "511:cc123@1", "511:cc123@2", "511:off64@3", "511:cc123@3", "511:cc123@4" } },
        { 2, { "511:off64@3", "511:cc123@3" } },
    };

    connectAllDevices();

    // Every send to a device happens under the output lock, the panic's included.
    bool sentUnlocked = false;
    // The probe runs on another thread so that the sending thread's hold on the lock makes
    // tryEnter fail. Joining it keeps each send waiting until the probe has tried.
    log->onSend = [&] {
        std::thread other ([&] {
            if (midi().outputLock.tryEnter())
            {
                sentUnlocked = true;
                midi().outputLock.exit();
            }
        });
        other.join();
    };

    for (const auto& c : cases)
    {
        // Every riff is routed to the host while the notes start, so switching the routing
        // afterwards leaves note-offs to deliver.
        midi().setPluginMidiOutputRiff (4);
        riff (0).setPitchForAllSteps (60);
        riff (2).setPitchForAllSteps (64);
        block (0);
        midi().setPluginMidiOutputRiff (c.routing);
        block (512); // takes the routing change's note-offs
        log->take();

        midi().panicRequested = true;
        EXPECT_EQ (block (1024), c.host) << (int) c.routing;
        // Carrying out the panic clears the request.
        EXPECT_FALSE (midi().panicRequested.load());

        // The devices get the panic as immediate sends, in riff order, and get the same lines
        // whatever the host routing is.
        EXPECT_EQ (log->take(), (std::vector<std::string> { "now d1: 80 3c 00", "now d1: b0 7b 00", "now d2: b1 7b 00", "now d3: 82 40 00", "now d3: b2 7b 00", "now d4: b3 7b 00" }));

        // The riffs still end their notes themselves later.
        EXPECT_TRUE (riff (0).isSounding() && riff (2).isSounding());

        // Stopping ends both notes, so the next case starts silent.
        host.playing = false;
        block (0);
        host.playing = true;
    }

    EXPECT_FALSE (sentUnlocked);
    log->onSend = nullptr;
}

TEST_F (PluginProcessor, VariedRiffsGiveTheRecordedOutput)
{
    // A fingerprint of everything a seeded session sends to the host and the devices, taken from
    // the block loop before it was tuned for speed: every motion, note length, shuffle, ratchets,
    // tie, sustain, octave states, infinity re-dice, keyboard mode, tempo changes, stops, jumps,
    // blocks without a position and blocks of every size. Any change of an event's bytes, sample
    // or order changes it.
    struct Fnv
    {
        u64 hash = 14695981039346656037ull;
        // XORs each byte into the hash and then multiplies, so both every byte and its place in
        // the stream change the result.
        void add (const void* data, size_t size)
        {
            for (size_t i = 0; i < size; ++i)
                hash = (hash ^ static_cast<const u8*> (data)[i]) * 1099511628211ull;
        }
        // Hashes the value's raw eight bytes.
        void add (i64 value) { add (&value, sizeof (value)); }
        void add (const std::string& text) { add (text.data(), text.size()); }
    } fingerprint;

    connectAllDevices();
    // The fixed seed makes the whole session repeatable. Adding, removing or reordering any random
    // draw below shifts every later value, and so changes the hash even when the processor has not
    // changed.
    juce::Random random (73412);
    i64 hostEvents = 0;

    const auto configure = [&] (Riff& r) {
        // Step counts run from 4 to 64.
        r.setStepsCount ((u8) (4 + random.nextInt (61)));
        const auto start = (u8) random.nextInt (r.getStepsCount());
        // The range starts below the step count, and start + nextInt (count - start) ends at count
        // - 1 at most.
        r.setRange ({ start, (u8) (start + random.nextInt (r.getStepsCount() - start)) });
        // One time in three any note length is picked; otherwise lengths 7 to 11.
        r.setQuantization ((NoteLength) (random.nextInt (3) == 0 ? random.nextInt ((int) noteLengthCount) : 7 + random.nextInt (5)));
        r.setShuffle (random.nextInt (3) == 0 ? 0.0 : random.nextDouble() * 100.0);
        r.setMotion ((Motion) random.nextInt (3));
        r.setTie (random.nextBool());
        r.setSustain (random.nextInt (4) == 0);
        r.setOctaveState ((u8) random.nextInt (5), random.nextBool());
        r.setActive (random.nextInt (8) != 0);
        r.setInfinity (random.nextInt (4) == 0);
        r.setInfinityTimes ((u8) (1 + random.nextInt (3)));
        // A re-dice draws from a fresh seed: with every lane locked it counts its loops and
        // changes no step.
        r.getDice().setLockPitch (true);
        r.getDice().setLockDuration (true);
        r.getDice().setLockVolume (true);
        r.getDice().setLockDensity (true);
        r.setEditTarget (random.nextInt (3) == 0);

        // All 64 steps are written whatever the count. Pitches are 36–47 or 60–71, density is 1 to
        // 8 half the time, and duration and volume run from 0 to 100.
        for (u8 i = 0; i < 64; ++i)
        {
            Step s;
            s.initialized = (u8) (random.nextInt (6) != 0);
            s.active = (u8) (random.nextInt (8) != 0);
            s.pitch = 36 + random.nextInt (12) + (random.nextBool() ? 0 : 24);
            s.density = (u8) (random.nextBool() ? 1 + random.nextInt (8) : 1);
            s.duration = (u8) random.nextInt (101);
            s.volume = (u8) random.nextInt (101);
            r.setStep (i, s);
        }
    };

    // Each rate is run with prepareToPlay and with a host reporting that same rate.
    for (double rate : { 48000.0, 44100.0 })
    {
        processor.setRateAndBufferSizeDetails (rate, 512);
        processor.prepareToPlay (rate, 512);
        host = {};
        host.sampleRate = rate;

        for (int episode = 0; episode < 12; ++episode)
        {
            for (int k = 0; k < 4; ++k)
                configure (riff (k));

            midi().setMidiKeyboardMode (random.nextBool());
            // One time in three, a single riff 0 to 3 is routed to the host; otherwise 4, which
            // sends every riff.
            midi().setPluginMidiOutputRiff ((u8) (random.nextInt (3) == 0 ? random.nextInt (4) : 4));
            midi().setOutputConnectionChannel ((u8) random.nextInt (4), (u8) (1 + random.nextInt (16)));
            host.bpm = random.nextInt (3) == 0 ? 60.0 + random.nextDouble() * 180.0 : 120.0;
            zt::drainMessages();

            for (int b = 0; b < 4000; ++b)
            {
                // The sizes are weighted toward 32-sample blocks, with odd sizes such as 1, 7 and
                // 1000, larger than the prepared 512.
                const int sizes[] = { 32, 32, 32, 32, 1, 7, 64, 128, 256, 512, 1000 };
                const int n = sizes[random.nextInt ((int) std::size (sizes))];

                if (random.nextInt (200) == 0)
                    host.playing = ! host.playing;

                if (random.nextInt (150) == 0)
                    host.bpm = 60.0 + random.nextDouble() * 180.0;

                if (random.nextInt (300) == 0)
                    host.time = random.nextBool() ? -random.nextInt (3000) : host.time + random.nextInt (200000);

                // One block in 20 has no position at all.
                host.available = random.nextInt (20) != 0;

                juce::MidiBuffer input;

                // About one block in 30 presses a key in 48 to 71, and a few others release the
                // last key pressed.
                if (random.nextInt (30) == 0)
                    input.addEvent (juce::MidiMessage::noteOn (1, 48 + random.nextInt (24), 1.0f), 0);
                else if (random.nextInt (30) == 0)
                    input.addEvent (juce::MidiMessage::noteOff (1, midi().lastKey.load()), 0);

                juce::AudioBuffer<float> audio (2, n);
                processor.processBlock (audio, input);

                // Hashing the block index separates blocks, so an event moved into a neighbouring
                // block changes the hash.
                fingerprint.add ((i64) b);

                for (const auto meta : input)
                {
                    fingerprint.add ((i64) meta.samplePosition);
                    fingerprint.add (meta.data, (size_t) meta.numBytes);
                    ++hostEvents;
                }

                for (const auto& line : log->take())
                    fingerprint.add (line);

                // Each riff's UI step is hashed too, so where a riff stands counts even in blocks
                // without output.
                for (int k = 0; k < 4; ++k)
                    fingerprint.add ((i64) riff (k).getUiStep());

                // Host time advances only while playing, so stopped blocks repeat the same
                // position.
                if (host.playing)
                    host.time += n;
            }
        }
    }

    // The count guards against a session that sends too little for the fingerprint to mean much.
    EXPECT_GT (hostEvents, 20000);
    EXPECT_EQ (fingerprint.hash, 12965448749692506464ull) << hostEvents << " host events";
}

//==============================================================================
namespace
{
// Wraps the XML in the framework's binary state format, the form setStateInformation expects.
juce::MemoryBlock stateBlobOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

// Returns null when the processor's blob cannot be parsed back into XML.
std::unique_ptr<juce::XmlElement> stateOf (Processor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}
}

TEST_F (PluginProcessor, StateBlobRoundTripsWithItsVersionLast)
{
    riff (1).setPitchForAllSteps (50);
    riff (3).setQuantization (noteLength1_64);
    processor.manager.setSelectedRiff (2);
    processor.manager.setLockMode (LockMode::lockSteps);
    midi().inputChannel = 5;

    const auto xml = stateOf (processor);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "KestravaZarvel_State");

    // The version has to be the root's last attribute.
    const int last = xml->getNumAttributes() - 1;
    EXPECT_EQ (xml->getAttributeName (last), "v");
    EXPECT_EQ (xml->getAttributeValue (last), "3.1.1");

    // A second processor, with no devices, restores the blob.
    Processor other { std::make_unique<zt::FakeMidiDevices>() };
    const auto blob = stateBlobOf (*xml);
    other.setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_EQ (other.manager.selectedRiff.load(), 2);
    EXPECT_EQ (other.manager.lockMode.load(), LockMode::lockSteps);
    EXPECT_EQ (other.manager.midiManager.inputChannel.load(), 5);
    EXPECT_EQ (other.manager.sequencers[1]->getPitchForAllSteps(), 50);
    // Passing false makes attribute order count, so the restored processor must write back the
    // same XML, order included.
    EXPECT_TRUE (stateOf (other)->isEquivalentTo (xml.get(), false));
    // Drains messages while the second processor still exists.
    zt::drainMessages();
}

TEST_F (PluginProcessor, StateWithALowerCaseRootIsAccepted)
{
    auto xml = stateOf (processor);
    // The root tag is matched without regard to case. The changed selectedRiff shows the blob was
    // applied rather than dropped.
    xml->setTagName ("kestravazarvel_state");
    xml->setAttribute ("selectedRiff", 3);

    const auto blob = stateBlobOf (*xml);
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (processor.manager.selectedRiff.load(), 3);
}

TEST_F (PluginProcessor, GarbageStateBlobsAreIgnored)
{
    processor.manager.setSelectedRiff (1);
    // The serialized text is taken beforehand so that any change at all can be seen.
    const auto before = stateOf (processor)->toString();

    juce::XmlElement otherRoot ("SomethingElse");
    otherRoot.setAttribute ("selectedRiff", 3);

    auto truncated = stateBlobOf (*stateOf (processor));
    truncated.setSize (truncated.getSize() / 2);

    // The bare text, without the framework's header.
    const char* bare = "<KestravaZarvel_State selectedRiff=\"3\"/>";
    const juce::MemoryBlock text (bare, std::strlen (bare));

    // 300 bytes from a seeded generator, so the noise is the same each run.
    juce::MemoryBlock noise (300);
    juce::Random random (7);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random.nextInt (256);

    // The blobs are a foreign root, half of a valid blob, the XML text without its binary header,
    // the noise, and eight zero bytes.
    const juce::MemoryBlock blobs[] = { stateBlobOf (otherRoot), truncated, text, noise, juce::MemoryBlock (8, true) };

    for (const auto& blob : blobs)
        processor.setStateInformation (blob.getData(), (int) blob.getSize());

    // A null pointer with a non-zero size, a zero size and a negative size must also be ignored.
    processor.setStateInformation (nullptr, 100);
    processor.setStateInformation (noise.getData(), 0);
    processor.setStateInformation (noise.getData(), -5);

    EXPECT_EQ (processor.manager.selectedRiff.load(), 1);
    // Comparing the whole serialized text catches any partial change, not just the selected riff.
    EXPECT_EQ (stateOf (processor)->toString(), before);
}

//==============================================================================
namespace
{
/** Builds a processor as the given plug-in wrapper would. */
std::unique_ptr<Processor> makeProcessorFor (juce::AudioProcessor::WrapperType type)
{
    // Sets the wrapper type the next constructed processor takes. It is reset right after
    // construction so that processors built later do not get it.
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto processor = std::make_unique<Processor> (std::make_unique<zt::FakeMidiDevices>());
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    processor->setRateAndBufferSizeDetails (48000.0, 512);
    processor->prepareToPlay (48000.0, 512);
    // Riff 0 at pitch 69 gives each form something to play.
    processor->manager.sequencers[0]->setPitchForAllSteps (69);
    return processor;
}
}

TEST (ProcessorForms, StandalonePlaysItsOwnTransportAndSoundsTheRiffs)
{
    zt::ScopedUserFolder userFolder;
    auto processor = makeProcessorFor (juce::AudioProcessor::wrapperType_Standalone);

    ASSERT_TRUE (processor->isStandalone());
    // The standalone form supplies its own play head, the same object it exposes as
    // standalonePlayhead.
    auto* head = dynamic_cast<StandalonePlayhead*> (processor->getPlayHead());
    ASSERT_NE (head, nullptr);
    EXPECT_EQ (head, processor->standalonePlayhead.get());

    float loudest = 0.0f;

    for (int b = 0; b < 20; ++b)
    {
        juce::AudioBuffer<float> audio (2, 512);
        juce::MidiBuffer midi;
        processor->processBlock (audio, midi);

        EXPECT_TRUE (processor->playhead.isPlaying);
        EXPECT_EQ (processor->playhead.bpm.load(), 120.0);
        // The timeline reads the block's start, 512 × b, while the play head has already moved
        // past the block to 512 × (b + 1).
        EXPECT_EQ (processor->playhead.timeInSamples, 512 * b);
        EXPECT_EQ (head->position.load(), 512 * (b + 1));

        if (b == 0)
        {
            // Only the first block starts a note, at sample 0.
            EXPECT_EQ (describe (midi), (zt::Events { "0:on69@1" }));
        }

        // The mono preview sounds on both speakers.
        EXPECT_EQ (audio.getMagnitude (0, 0, 512), audio.getMagnitude (1, 0, 512));
        loudest = juce::jmax (loudest, audio.getMagnitude (0, 0, 512));
    }

    EXPECT_GT (loudest, 0.1f);
    // The processor is destroyed before the final drain.
    processor.reset();
    zt::drainMessages();
}

TEST (ProcessorForms, PluginFormsStaySilentOnTheHostTransport)
{
    zt::ScopedUserFolder userFolder;

    for (auto type : { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_LV2 })
    {
        auto processor = makeProcessorFor (type);
        EXPECT_FALSE (processor->isStandalone());
        // The plug-in forms have no play head until the host gives them one.
        EXPECT_EQ (processor->getPlayHead(), nullptr);

        // Without a host transport nothing plays, and nothing sounds even when a host plays.
        zt::TestPlayHead host;
        for (auto* head : { (juce::AudioPlayHead*) nullptr, (juce::AudioPlayHead*) &host })
        {
            processor->setPlayHead (head);
            juce::AudioBuffer<float> audio (2, 512);
            juce::MidiBuffer midi;
            processor->processBlock (audio, midi);

            // With no play head the MIDI stays empty. With the host's play head notes come out,
            // but the audio stays silent either way.
            EXPECT_EQ (midi.isEmpty(), head == nullptr);
            EXPECT_EQ (audio.getMagnitude (0, 512), 0.0f);
        }

        processor->setPlayHead (nullptr);
    }

    zt::drainMessages();
}

TEST (ProcessorConstruction, PresetsOfALargeFileAreThereWholeOnceReadAndARequestMeanwhileIsKept)
{
    // The presets file is parsed while the processor is built and used; nothing may see it half read.
    zt::ScopedUserFolder userFolder;
    // The root's "f-3" attribute is read back below as fast preset slot 3's name.
    juce::XmlElement presets ("KestravaZarvel_Presets");
    presets.setAttribute ("f-3", "Preset 0050");

    {
        // The source processor lives only in this scope, so it is gone and its messages are
        // drained before the file is written.
        Processor source { std::make_unique<zt::FakeMidiDevices>() };
        source.manager.sequencers[0]->setPitchForAllSteps (50);

        for (int p = 0; p < 100; ++p)
        {
            auto* preset = presets.createNewChildElement ("Preset");
            preset->setAttribute ("name", "Preset " + juce::String (p).paddedLeft ('0', 4));
            // Each child gets the full state of the same source, with riff 0 at pitch 50, under a
            // padded name such as "Preset 0007".
            source.manager.saveStateToXml (preset, true);
        }
    }

    zt::drainMessages();
    ASSERT_TRUE (Storage::writeXml (presets, userFolder.folder().getChildFile ("presets.xml")));

    for (int round = 0; round < 3; ++round)
    {
        // A controller asking for a fast preset at once: carried out once the file is read.
        Processor processor { std::make_unique<zt::FakeMidiDevices>() };
        // The request is made before the file can have been read, so it must be kept and carried
        // out after loading.
        processor.manager.requestFastPresetLoad (3);
        zt::drainMessages();
        // After waiting for the background read, the presets must be there whole: all 100 of them,
        // the last named "Preset 0099".
        processor.manager.presets->waitUntilLoaded();
        EXPECT_EQ (processor.manager.getNumPresets(), 100);
        EXPECT_EQ (processor.manager.getPresetName (99), "Preset 0099");

        {
            // Read under the presets' lock, which guards the names the loader fills in.
            const juce::ScopedLock sl (processor.manager.presets->lock);
            EXPECT_EQ (processor.manager.presets->fastPresetNames[3], "Preset 0050");
        }

        // This drain lets the kept request run: riff 0 takes the preset's pitch 50, and slot 3 is
        // marked as loaded.
        zt::drainMessages();
        EXPECT_EQ (processor.manager.sequencers[0]->getPitchForAllSteps(), 50);
        EXPECT_EQ (processor.manager.loadedFastPreset.load(), 3);
    }

    // Built and gone again before the file is read: the loader is waited for.
    for (int round = 0; round < 3; ++round)
        Processor processor { std::make_unique<zt::FakeMidiDevices>() };

    // Drains anything the short-lived processors queued before the user folder goes away.
    zt::drainMessages();
}
