/*
 * Checks how a motion's clock, type and speed turn into angle offsets, on a bare MotionState with
 * no engine or audio. One test drives the clock by sample counts; the offset tests set the time
 * directly and read the azimuth or elevation for a voice's phase. The phase hash, and the sine
 * table, which takes cycles rather than radians, are also tested on their own.
 */
#include "Motion.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvane;

namespace
{
// Time is written last, so the requested instant stands whatever prepare and setMotion do to it.
MotionState motionAt(int type, double speedHz, double seconds)
{
    MotionState m;
    m.prepare(48000.0);
    m.setMotion(type, speedHz);
    m.time = seconds;
    return m;
}
} // namespace

TEST(Motion, VoicePhasesStepByTheGoldenRatio)
{
    EXPECT_EQ(voicePhase(0), 0.0);
    // The tolerance is tighter than the constant's rounding: the unrounded fraction,
    // 0.61803398875, is 5e-11 away and would fail, so the ten-digit value itself is pinned.
    EXPECT_NEAR(voicePhase(1), 0.6180339887, 1e-12);
    EXPECT_NEAR(voicePhase(2), 0.2360679774, 1e-9);
    EXPECT_NEAR(voicePhase(99), std::fmod(99 * 0.6180339887, 1.0), 1e-12);
}

TEST(Motion, TheClockAdvancesWithTheAudioAndSpeedIsClamped)
{
    MotionState m;
    m.prepare(-1.0); // falls back to 48 kHz
    m.advance(24000);
    m.advance(24000);
    EXPECT_DOUBLE_EQ(m.time, 1.0);
    m.setMotion(motionRotateCw, 10.0);
    EXPECT_EQ(m.speed, 4.0);
    m.setMotion(motionRotateCw, 0.0);
    EXPECT_EQ(m.speed, 0.002);
}

TEST(Motion, OffsetsFollowTheMotionType)
{
    // Phase is in cycles and angles are in degrees. At 0.25 Hz, 1 s is a quarter turn, 90 degrees;
    // a phase of 0.25 adds another quarter.
    struct Case { int type; double speed, seconds, phase, azimuth, elevation; };
    const Case cases[] {
        { motionStatic, 1.0, 3.3, 0.4, 0.0, 0.0 },
        { motionRotateCw, 0.25, 0.0, 0.0, 0.0, 0.0 },
        { motionRotateCw, 0.25, 1.0, 0.0, 90.0, 0.0 },
        { motionRotateCw, 0.25, 2.0, 0.0, -180.0, 0.0 }, // +180 wraps to -180
        { motionRotateCw, 0.25, 4.0, 0.0, 0.0, 0.0 },    // back after 4 s
        { motionRotateCw, 0.25, 1.0, 0.25, -180.0, 0.0 }, // the phase turns the start
        { motionRotateCcw, 0.25, 1.0, 0.0, -90.0, 0.0 },
        { motionUpDown, 0.5, 0.5, 0.0, 0.0, 45.0 },      // a quarter cycle: top
        { motionUpDown, 0.5, 1.5, 0.0, 0.0, -45.0 },     // three quarters: bottom
        { motionUpDown, 0.5, 0.0, 0.25, 0.0, 45.0 },
    };
    for (const auto& c : cases)
    {
        const auto m = motionAt(c.type, c.speed, c.seconds);
        EXPECT_NEAR(m.azimuthOffset(c.phase), c.azimuth, 1e-9) << c.type << " t=" << c.seconds << " p=" << c.phase;
        EXPECT_NEAR(m.elevationOffset(c.phase), c.elevation, 1e-9) << c.type << " t=" << c.seconds << " p=" << c.phase;
    }
}

TEST(Motion, RandomMotionGlidesBetweenNewValuesEvery6Point25SecondsAt0Point08Hz)
{
    const double phase = voicePhase(3);
    // Half a cycle of the speed: 0.5 / 0.08 = 6.25 s.
    const double cellSeconds = 6.25;
    for (int cell = 0; cell < 4; ++cell)
    {
        const double start = cell * cellSeconds;
        const double lo = hashValue(cell, phase, 0);
        const double hi = hashValue(cell + 1, phase, 0);
        EXPECT_NEAR(motionAt(motionRandom, 0.08, start).azimuthOffset(phase), 90.0 * lo, 1e-9);
        // Smoothstep: half way at the middle, 15.6 % of the way at a quarter.
        EXPECT_NEAR(motionAt(motionRandom, 0.08, start + cellSeconds / 2).valueNoise(phase, 0), (lo + hi) / 2, 1e-9);
        // Smoothstep at a quarter: 0.25 * 0.25 * (3 - 2 * 0.25) = 0.15625.
        EXPECT_NEAR(motionAt(motionRandom, 0.08, start + cellSeconds / 4).valueNoise(phase, 0), lo + (hi - lo) * 0.15625, 1e-9);
    }
    // The elevation wanders on its own axis, 30 degrees at most.
    const auto m = motionAt(motionRandom, 0.08, 0.0);
    EXPECT_NEAR(m.elevationOffset(phase), 30.0 * hashValue(0, phase, 1), 1e-9);
    EXPECT_NE(hashValue(0, phase, 0), hashValue(0, phase, 1));
}

TEST(Motion, HashIsBoundedAndDiffersBetweenVoices)
{
    double lowest = 1.0, highest = -1.0;
    for (int cell = 0; cell < 200; ++cell)
        for (int voice = 0; voice < 16; ++voice)
        {
            const double h = hashValue(cell, voicePhase(voice), 0);
            lowest = std::min(lowest, h);
            highest = std::max(highest, h);
        }
    // The range is half open: -1 may occur, 1 may not. The 0.9 limits below make sure the values
    // also spread over nearly all of it.
    EXPECT_GE(lowest, -1.0);
    EXPECT_LT(highest, 1.0);
    EXPECT_LT(lowest, -0.9);
    EXPECT_GT(highest, 0.9);
    EXPECT_NE(hashValue(5, voicePhase(1), 0), hashValue(5, voicePhase(2), 0));
}

TEST(Motion, TableSineFollowsTheSine)
{
    EXPECT_EQ(tableSine(0.25), 1.0);
    EXPECT_EQ(tableSine(0.0), 0.0);
    // Two cycles on either side of zero, so negative and wrapped arguments are covered.
    for (double x = -2.0; x < 2.0; x += 0.0137)
        ASSERT_NEAR(tableSine(x), std::sin(2.0 * 3.14159265358979323846 * x), 5e-6) << x;
}
