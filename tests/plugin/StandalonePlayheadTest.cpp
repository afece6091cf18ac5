/*
 * Tests a standalone transport play head and the undo support for its tempo. The play head starts
 * playing at 120 bpm in 4/4 and advances its sample position by block lengths. Tempo changes
 * rescale that position so the beat position stays put. When asked to, it posts a tempo notice
 * that `zt::drainMessages` delivers. `StandaloneTempoUndo` joins an `UndoManager` as extra state,
 * and its snapshots carry the tempo only while this play head is installed on the processor.
 */
#include "TestSupport.h"
#include "StandalonePlayhead.h"
#include "StandaloneTempoUndo.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace zarvel;

namespace
{
/** Just enough processor to lend its callback lock and play head. */
struct BareProcessor : juce::AudioProcessor
{
    const juce::String getName() const override { return "bare"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};
}

TEST (StandalonePlayhead, PlaysFromTheStartAt120)
{
    StandalonePlayhead transport;
    const auto info = transport.getPosition();

    ASSERT_TRUE (info.hasValue());
    EXPECT_TRUE (info->getIsPlaying());
    EXPECT_EQ (*info->getBpm(), 120.0);
    EXPECT_EQ (*info->getTimeInSamples(), 0);
    EXPECT_EQ (*info->getPpqPosition(), 0.0);
    EXPECT_EQ (info->getTimeSignature()->numerator, 4);
    EXPECT_EQ (info->getTimeSignature()->denominator, 4);
}

TEST (StandalonePlayhead, AdvancesByEachBlock)
{
    StandalonePlayhead transport;
    transport.prepare (48000.0);

    for (int block = 0; block < 3; ++block)
        transport.advance (512);
    // Three blocks of 512 make 1536 samples.
    EXPECT_EQ (transport.position.load(), 1536);

    // The total is 48000 × 5 = 240000 samples. At 120 bpm and 48 kHz a beat lasts 24000 samples,
    // so that is 10 beats. With four beats to a bar, the last bar starts at ppq 8 and two whole
    // bars lie behind.
    transport.advance (48000 * 5 - 1536); // five seconds: ten beats, two and a half bars at 120
    auto info = transport.getPosition();
    EXPECT_EQ (*info->getTimeInSamples(), 240000);
    EXPECT_DOUBLE_EQ (*info->getTimeInSeconds(), 5.0);
    EXPECT_DOUBLE_EQ (*info->getPpqPosition(), 10.0);
    EXPECT_DOUBLE_EQ (*info->getPpqPositionOfLastBarStart(), 8.0);
    EXPECT_EQ (*info->getBarCount(), 2);

    // Stopped, it stays; nonsense lengths and rates change nothing.
    transport.setPlaying (false);
    // While stopped, advancing leaves the position where it is.
    transport.advance (512);
    EXPECT_FALSE (transport.getPosition()->getIsPlaying());
    transport.setPlaying (true);
    transport.advance (0);
    transport.advance (-512);
    transport.prepare (0.0);
    transport.prepare (std::numeric_limits<double>::quiet_NaN());
    // Neither the stopped block, the zero or negative lengths, nor the zero or NaN rates moved the
    // position from 240000.
    EXPECT_EQ (transport.position.load(), 240000);
    EXPECT_DOUBLE_EQ (*transport.getPosition()->getPpqPosition(), 10.0);

    transport.rewind();
    EXPECT_EQ (*transport.getPosition()->getTimeInSamples(), 0);
}

TEST (StandalonePlayhead, TempoChangeKeepsTheBeat)
{
    struct Case
    {
        i64 position;
        double from, to;
        i64 expected;
    };
    // Worked cases show the position scaling by from/to. 1000 samples going from 120 to 60 doubles
    // to 2000. Going from 120 to 90 gives 1333.33, and 1333 is expected. Going from 60 to 120
    // halves to 500.
    for (auto c : { Case { 1000, 120.0, 60.0, 2000 },
                    Case { 1000, 120.0, 90.0, 1333 },
                    Case { 1000, 60.0, 120.0, 500 },
                    Case { 100000007, 120.0, 60.0, 200000014 } }) // hours of playing keep every sample
    {
        StandalonePlayhead transport;
        transport.setBPM (c.from, false);
        transport.position = c.position;
        const auto beat = *transport.getPosition()->getPpqPosition();

        transport.setBPM (c.to, false);
        EXPECT_EQ (transport.position.load(), c.expected) << c.position << " " << c.to;
        EXPECT_EQ (transport.bpm.load(), c.to);
        // The tolerance absorbs the fraction dropped when the new position becomes a whole sample.
        EXPECT_NEAR (*transport.getPosition()->getPpqPosition(), beat, 1.0e-4);
    }

    // A tempo of 0, below or not a number is refused whole.
    StandalonePlayhead transport;
    transport.position = 1000;
    // Each bad value is passed with the notify flag set, yet neither the tempo nor the position
    // changes.
    for (double bad : { 0.0, -90.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        transport.setBPM (bad, true);
        EXPECT_EQ (transport.bpm.load(), 120.0);
        EXPECT_EQ (transport.position.load(), 1000);
    }
}

TEST (StandalonePlayhead, TempoChangeIsReportedOnTheMessageThread)
{
    StandalonePlayhead transport;
    std::vector<double> told;
    transport.onBPMChanged = [&] (double bpm) { told.push_back (bpm); };

    // Without the notify flag, nothing is posted.
    transport.setBPM (90.0, false);
    zt::drainMessages();
    EXPECT_TRUE (told.empty());

    // Posted, then read at delivery: two quick changes report the latest twice.
    transport.setBPM (100.0, true);
    transport.setBPM (110.0, true);
    EXPECT_TRUE (told.empty());
    zt::drainMessages();
    EXPECT_EQ (told, (std::vector<double> { 110.0, 110.0 }));

    // A play head gone before delivery is never touched.
    auto shortLived = std::make_unique<StandalonePlayhead>();
    int calls = 0;
    shortLived->onBPMChanged = [&] (double) { ++calls; };
    shortLived->setBPM (80.0, true);
    // The play head is destroyed while its notice is still queued. Draining afterwards must not
    // reach the callback.
    shortLived.reset();
    zt::drainMessages();
    EXPECT_EQ (calls, 0);
}

TEST (StandaloneTempoUndo, TempoComesBack)
{
    BareProcessor processor;
    Playhead playhead;
    Riff r0 { playhead, 0 }, r1 { playhead, 1 }, r2 { playhead, 2 }, r3 { playhead, 3 };
    // The history guards its edits with the processor's callback lock and tracks the four riffs.
    UndoManager history { processor.getCallbackLock(), { &r0, &r1, &r2, &r3 } };
    StandaloneTempoUndo tempo (processor);

    const auto edit = [&] (auto change) {
        history.startUndoableAction();
        change();
        history.endUndoableAction();
    };

    StandalonePlayhead transport;
    std::vector<double> told;
    transport.onBPMChanged = [&] (double bpm) { told.push_back (bpm); };
    processor.setPlayHead (&transport);

    // The plug-in form leaves the tempo alone.
    edit ([&] { transport.setBPM (90.0, false); });
    history.undo();
    EXPECT_EQ (transport.bpm.load(), 90.0);

    // Once the tempo helper is attached, each snapshot also records the installed play head's bpm.
    history.setExtraState (&tempo);
    // One undoable action covers both the tempo change and a riff change, so one undo reverts
    // both.
    edit ([&] { transport.setBPM (150.0, false); r0.setTie (true); });
    history.undo();
    EXPECT_EQ (transport.bpm.load(), 90.0);
    EXPECT_FALSE (r0.isTieOn());
    zt::drainMessages();
    // The two setBPM calls did not notify. The only notice comes from the undo restoring 90.
    EXPECT_EQ (told, std::vector<double> { 90.0 });

    // A snapshot taken while no standalone play head was installed has no tempo to bring back.
    transport.setBPM (100.0, false);
    // Removing the play head means the next snapshot is taken with no standalone tempo.
    processor.setPlayHead (nullptr);
    edit ([&] { r0.setTie (true); });
    processor.setPlayHead (&transport);
    history.undo();
    // Undoing that snapshot leaves the tempo at 100 even though the play head is back.
    EXPECT_EQ (transport.bpm.load(), 100.0);
    // The processor is cleared of its pointer to the local transport before the test ends.
    processor.setPlayHead (nullptr);
    zt::drainMessages();
}
