/*
 * Writes known sequences into a delay line and reads them back at whole, fractional and
 * out-of-range delays. A delay counts back from the latest write, which is at 1, so after writing
 * 1 to 40 a delay d should read 41 - d.
 */
#include "DelayLine.h"

#include <gtest/gtest.h>

using namespace orvane;

TEST(DelayLine, SizeIsAPowerOfTwoWithRoomForTheInterpolator)
{
    struct Case { double rate; int size; };
    for (const auto c : { Case { 44100.0, 262144 }, Case { 48000.0, 262144 }, Case { 96000.0, 524288 }, Case { 192000.0, 1048576 } })
    {
        DelayLine line;
        // At 44.1 kHz, 5.1 s is 224910 samples, rounded up to 262144; four of them are kept back
        // from the longest delay.
        line.prepare(c.rate, 5.1);
        EXPECT_EQ(line.size(), c.size) << c.rate;
        EXPECT_EQ(line.maxDelay(), c.size - 4) << c.rate;
    }
}

TEST(DelayLine, IntegerDelaysReturnTheSampleWrittenThatManyStepsAgo)
{
    DelayLine line;
    line.prepare(48000.0, 0.01);
    for (int v = 1; v <= 10; ++v)
        line.write(v);
    EXPECT_EQ(line.read(1.0), 10.0); // the previous sample
    EXPECT_EQ(line.read(3.0), 8.0);
    EXPECT_EQ(line.read(10.0), 1.0);
    EXPECT_EQ(line.read(11.0), 0.0);
}

TEST(DelayLine, FractionalDelaysUseTheCubicHermiteKernel)
{
    // An impulse followed by four zeros. A linear interpolator would give 0.5
    // next to the impulse and 0 one sample further out; the Catmull-Rom kernel
    // overshoots to 0.5625 and rings to -0.0625.
    DelayLine line;
    line.prepare(48000.0, 0.01);
    line.write(1.0);
    for (int i = 0; i < 4; ++i)
        line.write(0.0);

    EXPECT_DOUBLE_EQ(line.read(5.0), 1.0);
    EXPECT_DOUBLE_EQ(line.read(4.5), 0.5625);
    EXPECT_DOUBLE_EQ(line.read(5.5), 0.5625);
    // The impulse, at delay 5, is here the outer neighbour of the span from 3 to 4, where the
    // midpoint weight is -1/16.
    EXPECT_DOUBLE_EQ(line.read(3.5), -0.0625);
    EXPECT_DOUBLE_EQ(line.read(4.0), 0.0);
}

TEST(DelayLine, ARampReadsBackExactlyAtAnyFractionAcrossTheWrap)
{
    DelayLine line;
    line.prepare(100.0, 0.1); // 16 samples, longest delay 12
    // Forty writes go round the 16 samples two and a half times, leaving 25 to 40 in the buffer.
    for (int v = 1; v <= 40; ++v)
        line.write(v);
    for (const double d : { 1.0, 2.25, 5.5, 7.75, 11.9 })
        EXPECT_NEAR(line.read(d), 41.0 - d, 1e-12) << d;
}

TEST(DelayLine, DelaysAreClampedAtBothEnds)
{
    DelayLine line;
    line.prepare(100.0, 0.1);
    ASSERT_EQ(line.maxDelay(), 12.0);
    for (int v = 1; v <= 40; ++v)
        line.write(v);
    EXPECT_EQ(line.read(0.0), line.read(1.0));
    EXPECT_EQ(line.read(-5.0), 40.0);
    EXPECT_EQ(line.read(0.4), 40.0);
    // Anything beyond 12 reads as 12, which gives 41 - 12 = 29.
    EXPECT_EQ(line.read(1e9), 29.0);
    EXPECT_EQ(line.read(12.5), 29.0);
}

TEST(DelayLine, ClearSilencesAndRestartsTheWritePosition)
{
    DelayLine line;
    line.prepare(100.0, 0.1);
    for (int v = 1; v <= 7; ++v)
        line.write(v);
    line.clear();
    // Half steps bring the interpolator's neighbours into the check too.
    for (double d = 1.0; d <= line.maxDelay(); d += 0.5)
        EXPECT_EQ(line.read(d), 0.0);
    line.write(3.0);
    EXPECT_EQ(line.read(1.0), 3.0);
}
