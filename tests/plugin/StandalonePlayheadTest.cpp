#include "TestSupport.h"
#include "StandalonePlayhead.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace zarvel;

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
    EXPECT_EQ (transport.position.load(), 1536);

    transport.advance (48000 * 5 - 1536);   // five seconds: ten beats, two and a half bars at 120
    auto info = transport.getPosition();
    EXPECT_EQ (*info->getTimeInSamples(), 240000);
    EXPECT_DOUBLE_EQ (*info->getTimeInSeconds(), 5.0);
    EXPECT_DOUBLE_EQ (*info->getPpqPosition(), 10.0);
    EXPECT_DOUBLE_EQ (*info->getPpqPositionOfLastBarStart(), 8.0);
    EXPECT_EQ (*info->getBarCount(), 2);

    // Stopped, it stays; nonsense lengths and rates change nothing.
    transport.setPlaying (false);
    transport.advance (512);
    EXPECT_FALSE (transport.getPosition()->getIsPlaying());
    transport.setPlaying (true);
    transport.advance (0);
    transport.advance (-512);
    transport.prepare (0.0);
    transport.prepare (std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (transport.position.load(), 240000);
    EXPECT_DOUBLE_EQ (*transport.getPosition()->getPpqPosition(), 10.0);

    transport.rewind();
    EXPECT_EQ (*transport.getPosition()->getTimeInSamples(), 0);
}

TEST (StandalonePlayhead, TempoChangeKeepsTheBeat)
{
    struct Case { i64 position; double from, to; i64 expected; };
    for (auto c : { Case { 1000, 120.0, 60.0, 2000 },
                    Case { 1000, 120.0, 90.0, 1333 },
                    Case { 1000, 60.0, 120.0, 500 },
                    Case { 100000007, 120.0, 60.0, 200000014 } })   // hours of playing keep every sample
    {
        StandalonePlayhead transport;
        transport.setBPM (c.from, false);
        transport.position = c.position;
        const auto beat = *transport.getPosition()->getPpqPosition();

        transport.setBPM (c.to, false);
        EXPECT_EQ (transport.position.load(), c.expected) << c.position << " " << c.to;
        EXPECT_EQ (transport.bpm.load(), c.to);
        EXPECT_NEAR (*transport.getPosition()->getPpqPosition(), beat, 1.0e-4);
    }

    // A tempo of 0, below or not a number is refused whole.
    StandalonePlayhead transport;
    transport.position = 1000;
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
    shortLived.reset();
    zt::drainMessages();
    EXPECT_EQ (calls, 0);
}
