/*
 * Checks Percent's helpers against worked numbers: truncated takes a float percentage of an
 * integer and drops the fraction toward zero, of keeps the fraction, and size floors negative
 * sizes at zero.
 */
#include "Percent.h"
#include <gtest/gtest.h>

using namespace zarvel;

TEST (Percent, TruncatesTheSinglePrecisionShareTowardZero)
{
    struct Case
    {
        int n;
        float p;
        int expected;
    };

    // Each expected value is n * p / 100 with its fraction cut off, e.g. 615 at 15.5 gives 95.33,
    // so 95.
    const Case cases[] = {
        { 768, 8.8f, 67 }, // 67.58
        { 768, 10.4f, 79 }, // 79.87
        { 615, 1.0f, 6 }, // 6.15
        { 1024, 26.7f, 273 }, // 273.41
        { 615, 15.5f, 95 }, // 95.33
        { 30, 10.0f, 3 },
        { 9, 10.0f, 0 }, // 0.9: a 9-pixel header button has no margin
        { 0, 50.0f, 0 },
        { -55, 10.0f, -5 }, // -5.5 truncates toward zero, not down
        { -768, 8.8f, -67 },
    };

    for (auto& c : cases)
        EXPECT_EQ (Percent::truncated (c.n, c.p), c.expected) << c.p << " % of " << c.n;
}

TEST (Percent, FractionalShareAndSizeFloor)
{
    EXPECT_FLOAT_EQ (Percent::of (30.0f, 40.0f), 12.0f);
    EXPECT_FLOAT_EQ (Percent::of (33.0f, 43.0f), 14.19f);
    EXPECT_FLOAT_EQ (Percent::of (-20.0f, 50.0f), -10.0f);

    // Negative sizes become 0; zero and positive ones pass through unchanged.
    EXPECT_EQ (Percent::size (-3), 0);
    EXPECT_EQ (Percent::size (0), 0);
    EXPECT_EQ (Percent::size (7), 7);
}
