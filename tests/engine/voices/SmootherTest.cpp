/*
 * Pins down three properties of the smoother: its time constant, its behaviour without a usable
 * sample rate, and its handling of values near zero.
 */
#include "Smoother.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvane;

TEST(Smoother, CoversOneMinusOneOverEOfAStepInOneTimeConstant)
{
    struct Case { double rate, seconds; };
    for (const auto c : { Case { 48000.0, 0.040 }, Case { 44100.0, 0.020 }, Case { 96000.0, 0.060 } })
    {
        Smoother s;
        s.prepare(c.rate, c.seconds);
        s.target = 1.0;
        // 0.040 s at 48 kHz gives 1920 steps; all three products are whole numbers, so rounding
        // adds no error to the expected 1 - 1/e.
        const int steps = static_cast<int>(std::lround(c.rate * c.seconds));
        double v = 0.0;
        for (int i = 0; i < steps; ++i)
            v = s.step();
        EXPECT_NEAR(v, 1.0 - std::exp(-1.0), 1e-9) << c.rate << " " << c.seconds;
    }
}

TEST(Smoother, WithoutAValidRateItJumpsStraightToTheTarget)
{
    Smoother s;
    s.prepare(0.0, 0.02);
    s.target = 0.7;
    EXPECT_EQ(s.step(), 0.7);
}

TEST(Smoother, TinyValuesLeaveAsZeroButTheGlideKeepsItsTail)
{
    Smoother s;
    s.prepare(48000.0, 0.02);
    s.current = 5e-25;
    s.target = 0.0;
    EXPECT_EQ(s.step(), 0.0);
    EXPECT_GT(s.current, 0.0);
}
