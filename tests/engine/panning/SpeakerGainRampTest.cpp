#include "SpatialKernels.h"
#include "SpatialVoices.h"
#include "SpeakerGainRamp.h"

#include <gtest/gtest.h>

using namespace orvane;

namespace
{
// n samples of the ramp as the sample step moves it: the gain after each step.
void stepRamp(float* gains, const float* steps, int n)
{
    for (int s = 0; s < n; ++s)
        for (int c = 0; c < maxChannels; ++c)
            gains[c] += steps[c];
}
} // namespace

// A voice that turns from the left speaker to the right one over a block: the
// gains move in equal steps and arrive at the block's end; only the speakers
// the ramp touches count as reached, and other voices' rows stay untouched.
TEST(SpeakerGainRamp, GlidesToTargetsAcrossOneBlock)
{
    const SpatialKernels& kernels = spatialKernels();
    SpeakerGainRamps<3> ramps;
    float left[maxChannels] {}, right[maxChannels] {};
    left[0] = 1.0f;
    right[1] = 1.0f;
    EXPECT_EQ(kernels.aimRow(left, ramps.gains[1], ramps.steps[1], 64.0f, true), 1u);
    EXPECT_EQ(ramps.gains[1][0], 1.0f);

    EXPECT_EQ(kernels.aimRow(right, ramps.gains[1], ramps.steps[1], 8.0f, false), 3u);
    EXPECT_EQ(ramps.steps[1][0], -0.125f);
    EXPECT_EQ(ramps.steps[1][1], 0.125f);
    stepRamp(ramps.gains[1], ramps.steps[1], 8);
    EXPECT_NEAR(ramps.gains[1][0], 0.0f, 1e-6f);
    EXPECT_NEAR(ramps.gains[1][1], 1.0f, 1e-6f);

    for (int c = 0; c < maxChannels; ++c)
        EXPECT_EQ(ramps.gains[0][c] + ramps.gains[2][c] + ramps.steps[0][c] + ramps.steps[2][c], 0.0f);
}

// A speaker heading for silence stops exactly at 0 once it is below -120 dB
// and is no longer reached; a target below -120 dB is silence.
TEST(SpeakerGainRamp, SilenceStopsExactlyAtZero)
{
    const SpatialKernels& kernels = spatialKernels();
    SpeakerGainRamps<1> ramps;
    float targets[maxChannels] {};
    targets[2] = 0.5f;
    targets[3] = 0.5e-6f;
    EXPECT_EQ(kernels.aimRow(targets, ramps.gains[0], ramps.steps[0], 4.0f, false), 1u << 2);
    EXPECT_EQ(ramps.steps[0][3], 0.0f);
    stepRamp(ramps.gains[0], ramps.steps[0], 4);

    const float silence[maxChannels] {};
    ramps.gains[0][5] = 0.9e-6f; // where a ramp down ends, a rounding error from 0
    ramps.steps[0][5] = -1e-8f;
    EXPECT_EQ(kernels.aimRow(silence, ramps.gains[0], ramps.steps[0], 4.0f, false), 1u << 2);
    EXPECT_EQ(ramps.gains[0][5], 0.0f);
    EXPECT_EQ(ramps.steps[0][5], 0.0f);
    stepRamp(ramps.gains[0], ramps.steps[0], 4);
    EXPECT_NEAR(ramps.gains[0][2], 0.0f, 1e-7f);

    // The next block finds it below -120 dB and stops it there.
    EXPECT_EQ(kernels.aimRow(silence, ramps.gains[0], ramps.steps[0], 4.0f, false), 0u);
    for (int c = 0; c < maxChannels; ++c)
        EXPECT_EQ(ramps.gains[0][c] + ramps.steps[0][c], 0.0f) << c;
}
