#include "SpeakerGainRamp.h"

#include <gtest/gtest.h>

using namespace orvane;

// A voice that turns from the left speaker to the right one over a block: the
// gains move in equal steps, arrive at the block's end, and every sample's mix
// uses the gain after that sample's step.
TEST(SpeakerGainRamp, GlidesToTargetsAcrossOneBlock)
{
    SpeakerGainRamps<3> ramps;
    auto ramp = ramps[1];
    std::array<float, maxChannels> left {};
    left[0] = 1.0f;
    ramp.setTargets(left, 64);
    ramp.snap();

    std::array<double, maxChannels> right {};
    right[1] = 1.0;
    const int n = 8;
    ramp.setTargets(right, n);
    const int m = 2;
    for (int s = 1; s <= n; ++s)
    {
        double wet[maxChannels] {};
        ramp.advanceAndMix(0.5, wet, m);
        EXPECT_NEAR(wet[0], 0.5 * (1.0 - double(s) / n), 1e-6) << s;
        EXPECT_NEAR(wet[1], 0.5 * double(s) / n, 1e-6) << s;
        EXPECT_EQ(wet[2], 0.0);
    }
    EXPECT_NEAR(ramp.gains[0], 0.0f, 1e-6f);
    EXPECT_NEAR(ramp.gains[1], 1.0f, 1e-6f);

    // The other voices' rows are untouched.
    for (int k = 0; k < maxChannels; ++k)
        EXPECT_EQ(ramps.gains[0][k] + ramps.gains[2][k] + ramps.targets[2][k], 0.0f);
}

TEST(SpeakerGainRamp, SilenceZeroLengthAndUnprocessedChannels)
{
    SpeakerGainRamps<1> ramps;
    auto ramp = ramps[0];
    std::array<float, maxChannels> all {};
    all.fill(0.25f);
    ramp.setTargets(all, 0); // a zero-length block arrives after one sample
    ramp.advance(maxChannels);
    for (int k = 0; k < maxChannels; ++k)
        EXPECT_FLOAT_EQ(ramp.gains[k], 0.25f);

    ramp.setSilentTarget(4);
    for (int s = 0; s < 4; ++s)
        ramp.advance(6); // channels from 6 on are not processed and stand still
    for (int k = 0; k < maxChannels; ++k)
        EXPECT_NEAR(ramp.gains[k], k < 6 ? 0.0f : 0.25f, 1e-7f) << k;

    ramps.snapAll();
    for (int k = 0; k < maxChannels; ++k)
    {
        EXPECT_EQ(ramp.gains[k], 0.0f);
        EXPECT_EQ(ramp.steps[k], 0.0f);
    }
}
