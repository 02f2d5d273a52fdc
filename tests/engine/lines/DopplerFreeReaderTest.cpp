#include "DopplerFreeReader.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvane;

namespace
{
// A line fed with the ramp x[n] = n: a head at a constant delay d then reads
// exactly n - d, so a crossfade between two fixed heads shows its weight w
// directly in the output: n - a - w (b - a).
struct RampLine
{
    RampLine()
    {
        line.prepare(48000.0, 0.1);
        for (int i = 0; i < 1000; ++i)
            advance();
    }
    void advance() { line.write(static_cast<double>(n++)); }
    // The crossfade weight of the new head implied by output y.
    double weight(double y, double from, double to) const { return (static_cast<double>(n) - from - y) / (to - from); }

    DelayLine line;
    int n = 0;
};

constexpr double pi = 3.14159265358979323846;
const float fadeIncrement = static_cast<float>(1.0 / (0.025 * 48000.0)); // 25 ms at 48 kHz
} // namespace

TEST(DopplerFreeReader, AJumpCrossfadesTwoFixedHeadsWithARaisedCosineOver25Ms)
{
    RampLine ramp;
    DopplerFreeReader reader;
    reader.snapTo(100.0);

    int fadeLength = 0;
    for (int k = 1; k <= 1300; ++k)
    {
        const double y = reader.crossfade(ramp.line, 300.0, fadeIncrement);
        const double w = ramp.weight(y, 100.0, 300.0);
        const double expected = k >= 1200 ? 1.0 : 0.5 - 0.5 * std::cos(pi * k / 1200.0);
        ASSERT_NEAR(w, expected, 1e-4) << k;
        if (reader.fade < 1.0f)
            fadeLength = k + 1;
        ramp.advance();
    }
    EXPECT_NEAR(fadeLength, 1200, 1); // 25 ms at 48 kHz
    EXPECT_EQ(reader.position, 300.0);
}

TEST(DopplerFreeReader, ChangesOfHalfASampleOrLessAreIgnored)
{
    RampLine ramp;
    DopplerFreeReader reader;
    reader.snapTo(100.0);

    for (const double target : { 100.5, 99.5, 100.25 })
    {
        const double y = reader.crossfade(ramp.line, target, fadeIncrement);
        EXPECT_EQ(y, ramp.n - 100.0) << target;
        EXPECT_EQ(reader.position, 100.0);
        EXPECT_EQ(reader.fade, 1.0f);
        ramp.advance();
    }

    reader.crossfade(ramp.line, 100.51, fadeIncrement);
    EXPECT_EQ(reader.position, 100.51);
    EXPECT_EQ(reader.previousPosition, 100.0);
    EXPECT_LT(reader.fade, 1.0f);
}

TEST(DopplerFreeReader, AJumpDuringAFadeRestartsItFromTheCurrentHead)
{
    RampLine ramp;
    DopplerFreeReader reader;
    reader.snapTo(100.0);
    for (int k = 0; k < 600; ++k, ramp.advance())
        reader.crossfade(ramp.line, 300.0, fadeIncrement);
    ASSERT_NEAR(reader.fade, 0.5f, 1e-3f);

    // The head at 100 is dropped; the fade now runs from 300 to 500.
    for (int k = 1; k <= 1200; ++k, ramp.advance())
    {
        const double y = reader.crossfade(ramp.line, 500.0, fadeIncrement);
        ASSERT_NEAR(ramp.weight(y, 300.0, 500.0), 0.5 - 0.5 * std::cos(pi * k / 1200.0), 1e-4) << k;
    }
    EXPECT_EQ(reader.previousPosition, 300.0);
}

TEST(DopplerFreeReader, FollowingReadsTheGivenDelayAndEndsAnyFade)
{
    RampLine ramp;
    DopplerFreeReader reader;
    reader.crossfade(ramp.line, 300.0, fadeIncrement);
    ASSERT_LT(reader.fade, 1.0f);

    EXPECT_EQ(reader.follow(ramp.line, 42.5), ramp.n - 42.5);
    EXPECT_EQ(reader.position, 42.5);
    EXPECT_EQ(reader.previousPosition, 42.5);
    EXPECT_EQ(reader.fade, 1.0f);
}
