/*
 * Checks how a MotionState turns playback time, speed and a voice's phase into azimuth and
 * elevation offsets in degrees. One group of tests places the state at a single moment through
 * motionAt and compares its offsets with known values. Another plays block by block, calling
 * followTimeline, setMotion, an offset getter and advance in that order, so that the phase carries
 * over from block to block. The voice phases, the hash behind the random motion and the table sine
 * are also checked on their own.
 */
#include "Angles.h"
#include "Motion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace orvane;

namespace
{
// Gives a state standing at one moment, with no blocks played before it. The time is rounded to a
// whole sample: 3.125 s becomes sample 150000.
MotionState motionAt(int type, double speedHz, double seconds)
{
    MotionState m;
    m.prepare(48000.0);
    m.setMotion(type, speedHz);
    m.setTimelinePosition(std::llround(seconds * 48000.0));
    return m;
}
} // namespace

TEST(Motion, VoicePhasesStepByTheGoldenRatio)
{
    EXPECT_EQ(voicePhase(0), 0.0);
    // The tolerance pins the ten-digit constant itself: the full golden ratio fraction differs
    // from it by about 5e-11 and would fail here.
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
    // Speeds are held between 0.002 and 4 Hz, so a speed of 0 still turns, once in 500 s.
    m.setMotion(motionRotateCw, 10.0);
    EXPECT_EQ(m.speed, 4.0);
    m.setMotion(motionRotateCw, 0.0);
    EXPECT_EQ(m.speed, 0.002);
}

TEST(Motion, OffsetsFollowTheMotionType)
{
    // Speed is in Hz, phase in turns and the offsets in degrees. The phase adds to speed x
    // seconds: 0.25 x 1 + 0.25 is half a turn, which reads as -180.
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
    // The phase picks the voice's values through the hash and does not shift its cells in time:
    // cell 0 starts at 0 s for this voice too. A cell lasts half a cycle, 0.5 / 0.08 = 6.25 s.
    const double phase = voicePhase(3);
    const double cellSeconds = 6.25;
    for (int cell = 0; cell < 4; ++cell)
    {
        const double start = cell * cellSeconds;
        const double lo = hashValue(cell, phase, 0);
        const double hi = hashValue(cell + 1, phase, 0);
        EXPECT_NEAR(motionAt(motionRandom, 0.08, start).azimuthOffset(phase), 90.0 * lo, 1e-9);
        // Smoothstep: half way at the middle, 15.6 % of the way at a quarter.
        EXPECT_NEAR(motionAt(motionRandom, 0.08, start + cellSeconds / 2).valueNoise(phase, 0), (lo + hi) / 2, 1e-9);
        // Smoothstep at a quarter: 3 x 0.0625 - 2 x 0.015625 = 0.15625.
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
    EXPECT_GE(lowest, -1.0);
    EXPECT_LT(highest, 1.0);
    // The 3200 values must also come near both ends, or the random motion would use only part of
    // its range.
    EXPECT_LT(lowest, -0.9);
    EXPECT_GT(highest, 0.9);
    EXPECT_NE(hashValue(5, voicePhase(1), 0), hashValue(5, voicePhase(2), 0));
}

TEST(Motion, TableSineFollowsTheSine)
{
    EXPECT_EQ(tableSine(0.25), 1.0);
    EXPECT_EQ(tableSine(0.0), 0.0);
    for (double x = -2.0; x < 2.0; x += 0.0137)
        ASSERT_NEAR(tableSine(x), std::sin(2.0 * 3.14159265358979323846 * x), 5e-6) << x;
    // A negative phase too small to leave 1 below 1 stays inside the table.
    for (const double x : { -1e-300, -1e-17, -5e-17 })
    {
        // Doubles just below 1 are about 1.1e-16 apart, so 1 - 5e-17 rounds to 1 itself, which
        // would be one whole turn instead of a fraction of it.
        EXPECT_LT(frac(x), 1.0) << x;
        EXPECT_NEAR(tableSine(x), 0.0, 1e-12) << x;
    }
}

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;

// Plays `blocks` blocks with the transport running on from `start`, the speed
// gliding linearly from `fromHz` to `toHz`; returns the total angle a voice of
// phase 0 turns through, in degrees.
double rotationDuringGlide(long long start, double fromHz, double toHz, int blocks)
{
    MotionState m;
    m.prepare(rate);
    long long position = start;
    double travelled = 0.0;
    double last = 0.0;
    for (int b = 0; b <= blocks; ++b)
    {
        m.followTimeline(position);
        m.setMotion(motionRotateCw, fromHz + (toHz - fromHz) * b / blocks);
        const double azimuth = m.azimuthOffset(0.0);
        // The first reading has nothing to be compared with. The remainder takes the short way
        // round, so a step from 179 to -179 counts as +2 degrees; this holds while a block turns
        // the field by less than half a turn.
        if (b > 0)
            travelled += std::remainder(azimuth - last, 360.0);
        last = azimuth;
        m.advance(block);
        position += block;
    }
    return travelled;
}
} // namespace

TEST(Motion, ChangingTheSpeedChangesHowFastTheFieldTurnsNotWhereItStands)
{
    // Rounded down to 93 blocks, or 0.992 s, so the turn comes to about 30.4 degrees rather than
    // 30.6; the tolerance of 0.5 covers this.
    const int blocks = static_cast<int>(rate / block); // one second
    const double early = rotationDuringGlide(48000, 0.08, 0.09, blocks);
    // If the phase were simply speed x position, each speed step of 0.01 / 93 Hz would shift the
    // field by about 0.39 turns at 3600 s.
    const double anHourIn = rotationDuringGlide(3600LL * 48000, 0.08, 0.09, blocks);
    // 0.085 turns on average in that second.
    EXPECT_NEAR(early, 0.085 * 360.0, 0.5);
    EXPECT_NEAR(anHourIn, early, 1e-6);
}

TEST(Motion, ALocateSetsThePhaseFromThePositionAndTheSamePassageRepeats)
{
    const auto playFrom = [](long long start, double speedHz) {
        MotionState m;
        m.prepare(rate);
        std::vector<double> azimuths;
        for (long long position = start; position < start + 40 * block; position += block)
        {
            m.followTimeline(position);
            m.setMotion(motionFloat, speedHz);
            azimuths.push_back(m.azimuthOffset(0.3));
            m.advance(block);
        }
        return azimuths;
    };
    EXPECT_EQ(playFrom(3600LL * 48000, 0.5), playFrom(3600LL * 48000, 0.5));

    // A jump lands where speed x position says, whatever came before.
    MotionState jumped;
    jumped.prepare(rate);
    jumped.setMotion(motionRotateCw, 0.25);
    for (int b = 0; b < 10; ++b)
    {
        jumped.followTimeline(b * block);
        jumped.setMotion(motionRotateCw, 0.25 + 0.01 * b);
        jumped.advance(block);
    }
    // Ten blocks end at sample 5120, so this position is a jump. The speed is still 0.34 Hz here;
    // the 90 degrees expected below need the 0.25 Hz set after it, as 0.34 Hz would give 122.4.
    jumped.followTimeline(48000); // one second: a quarter turn at 0.25 Hz
    jumped.setMotion(motionRotateCw, 0.25);
    EXPECT_NEAR(jumped.azimuthOffset(0.0), 90.0, 1e-9);

    // With the transport stopped the phase runs on with the audio.
    jumped.advance(48000);
    EXPECT_NEAR(jumped.azimuthOffset(0.0), 180.0 - 360.0, 1e-9);
}

TEST(Motion, EveryTypeMovesAndStaysFiniteWhereverTheTimelineIs)
{
    // Doubles hold every whole number only up to 2^53, so larger positions lose single samples
    // when converted. The other starts lie at the ends of the integer range and before zero.
    constexpr long long extremes[] { 1LL << 40, 1LL << 53, std::numeric_limits<long long>::max() - 100,
                                     std::numeric_limits<long long>::min(), -48000 };
    for (const long long start : extremes)
        for (const int type : { motionRotateCw, motionRandom, motionUpDown, motionFloat })
        {
            SCOPED_TRACE(testing::Message() << "type " << type << " at " << start);
            MotionState m;
            m.prepare(rate);
            double lowest = 1e9, highest = -1e9;
            long long position = start;
            for (int b = 0; b < 2000; ++b) // about 21 s at 4 Hz: many noise cells
            {
                m.followTimeline(position);
                m.setMotion(type, 4.0);
                // Up-down motion leaves the azimuth at 0, so its movement shows only in the
                // elevation.
                const double offset = type == motionUpDown ? m.elevationOffset(0.6) : m.azimuthOffset(0.6);
                ASSERT_TRUE(std::isfinite(offset));
                lowest = std::min(lowest, offset);
                highest = std::max(highest, offset);
                m.advance(block);
                // Signed overflow is undefined, so the position is held at the largest value. The
                // start 100 samples below it gets there after one block, and the field must still
                // cover more than 10 degrees.
                position = position > std::numeric_limits<long long>::max() - block ? std::numeric_limits<long long>::max()
                                                                                 : position + block;
            }
            EXPECT_GT(highest - lowest, 10.0) << "the field moves";
        }
}
