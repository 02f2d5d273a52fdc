// The spatial voices' block step runs across voices in single precision; it
// must put every voice where the scalar motion and panner put it, and every
// instruction set must give the same bits.
#include "Angles.h"
#include "HeadOrientation.h"
#include "HeadTurn.h"
#include "Motion.h"
#include "Panner.h"
#include "SimdTarget.h"
#include "SpatialKernels.h"
#include "SpatialVoices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace orvane;

namespace
{
constexpr int voices = 100;
constexpr int lanes = paddedVoices(voices);

struct Directions
{
    float azimuth[lanes] {};
    float elevation[lanes] {};
};

// Where the scalar motion puts a voice: its own direction plus the offsets,
// the azimuth wrapped, the elevation held between ear level and the zenith.
double voiceAzimuth(double offset, double azimuth)
{
    return wrap180(offset + azimuth);
}

double voiceElevation(double offset, double elevation)
{
    return std::clamp(offset + elevation, 0.0, 90.0);
}

// Degrees between two azimuths, across the wrap.
double azimuthDistance(double a, double b)
{
    const double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

std::vector<simd::Target> availableTargets()
{
    std::vector<simd::Target> targets;
    for (int t = 0; t < simd::numTargets; ++t)
        if (simd::isAvailable(static_cast<simd::Target>(t)))
            targets.push_back(static_cast<simd::Target>(t));
    return targets;
}
} // namespace

TEST(SpatialKernels, VoicesMoveWhereTheScalarMotionPutsThem)
{
    float phases[lanes] {};
    std::uint32_t hashes[lanes] {};
    for (int k = 0; k < voices; ++k)
    {
        phases[k] = static_cast<float>(voicePhase(k));
        hashes[k] = phaseHash(voicePhase(k));
    }
    const int types[] { motionStatic, motionRotateCw, motionRotateCcw, motionRandom, motionUpDown, motionFloat };
    // From the start to far along the timeline, where the whole cycles are
    // many and only the fraction is left to single precision.
    const double seconds[] { 0.0, 0.37, 12.5, 3600.0 * 7.3, 1.0e9 };
    for (const int type : types)
        for (const double t : seconds)
        {
            MotionState motion;
            motion.prepare(48000.0);
            motion.setMotion(type, 3.7);
            motion.setTimelinePosition(static_cast<long long>(t * 48000.0));
            const MotionClock clock = motion.laneClock();

            Directions reference;
            for (const simd::Target target : availableTargets())
            {
                Directions d;
                for (int k = 0; k < voices; ++k)
                {
                    d.azimuth[k] = static_cast<float>(-180.0 + 3.6 * k);
                    d.elevation[k] = static_cast<float>((k % 7) * 15.0);
                }
                spatialKernelsFor(target).moveVoices(clock, { phases, hashes, d.azimuth, d.elevation }, voices);
                for (int k = 0; k < voices; ++k)
                {
                    const double phase = voicePhase(k);
                    const double azimuth = voiceAzimuth(motion.azimuthOffset(phase), -180.0 + 3.6 * k);
                    const double elevation = voiceElevation(motion.elevationOffset(phase), (k % 7) * 15.0);
                    ASSERT_LT(azimuthDistance(d.azimuth[k], azimuth), 2e-3)
                        << "type " << type << ", " << t << " s, voice " << k;
                    ASSERT_NEAR(d.elevation[k], elevation, 2e-3) << "type " << type << ", " << t << " s, voice " << k;
                    ASSERT_GE(d.azimuth[k], -180.0f);
                    ASSERT_LT(d.azimuth[k], 180.0f);
                }
                if (target == simd::Target::baseline)
                    reference = d;
                else
                    ASSERT_EQ(std::memcmp(d.azimuth, reference.azimuth, voices * sizeof(float)) == 0
                                  && std::memcmp(d.elevation, reference.elevation, voices * sizeof(float)) == 0,
                              true)
                        << simd::targetName(target);
            }
        }
}

// Snapped ramps stand at their targets, so each row is the pan's gains.
// Layouts with rings pan by the ring search; mono and stereo by the
// directional law, whose sines come from the motion's table.
TEST(SpatialKernels, VectorPansGiveThePannersGainsOnEveryLayout)
{
    for (const int layout : { mono, stereo, surround51, surround71, surround712, surround714 })
    {
        Panner panner;
        panner.prepare(layout);

        // A grid of directions, and every speaker's own azimuth.
        std::vector<std::pair<float, float>> directions;
        for (int e = 0; e <= 6; ++e)
            for (float azimuth = -180.0f; azimuth < 180.0f; azimuth += 0.73f)
                directions.emplace_back(azimuth, static_cast<float>(e) * 15.0f);
        for (int c = 0; c < channelCount(layout); ++c)
            directions.emplace_back(speakerPosition(layout, c).azimuth, 0.0f);
        // Just below zero, where a turn's fraction rounds to a whole turn
        // (read past the sine table's end before it was held below one).
        directions.emplace_back(-1e-6f, 0.0f);
        directions.emplace_back(-1e-30f, 30.0f);
        directions.emplace_back(90.0f, -1e-6f);

        std::vector<float> reference;
        for (const simd::Target target : availableTargets())
        {
            std::vector<float> rows;
            for (std::size_t first = 0; first < directions.size(); first += voices)
            {
                const int n = static_cast<int>(std::min<std::size_t>(voices, directions.size() - first));
                Directions d;
                unsigned char aims[lanes] {};
                SpeakerGainRamps<voices> ramps;
                unsigned reached[voices] {};
                for (int k = 0; k < n; ++k)
                {
                    d.azimuth[k] = directions[first + k].first;
                    d.elevation[k] = directions[first + k].second;
                    aims[k] = aimPan;
                }
                const VoiceLanes lanesOf { nullptr, nullptr, d.azimuth, d.elevation };
                const RampRows rowsOf { ramps.gains, ramps.steps, reached };
                if (panner.pansOnRings())
                    spatialKernelsFor(target).panOnRings(panner.rings, lanesOf, aims, rowsOf, n, 64.0f, true);
                else
                    spatialKernelsFor(target).panDirectional(panner.directional, lanesOf, aims, rowsOf, n, 64.0f, true);
                for (int k = 0; k < n; ++k)
                {
                    const SpeakerGains expected = panner.pan(d.azimuth[k], d.elevation[k]);
                    for (int c = 0; c < maxChannels; ++c)
                    {
                        const float want = std::abs(expected[c]) < silentSpeakerGain ? 0.0f : expected[c];
                        ASSERT_NEAR(ramps.gains[k][c], want, 2e-6f)
                            << "layout " << layout << ", " << d.azimuth[k] << " / " << d.elevation[k] << ", channel " << c;
                        ASSERT_EQ(ramps.steps[k][c], 0.0f);
                        ASSERT_EQ((reached[k] >> c) & 1u, ramps.gains[k][c] != 0.0f ? 1u : 0u);
                    }
                    rows.insert(rows.end(), ramps.gains[k], ramps.gains[k] + maxChannels);
                }
            }
            if (target == simd::Target::baseline)
                reference = rows;
            else
                ASSERT_EQ(rows, reference) << simd::targetName(target);
        }
    }
}

// Gliding from block to block, the vector aim walks only the speakers a voice
// reaches or heads for, and lists the live ones itself: each row must be
// exactly what aiming the whole row toward the scalar panner's targets gives,
// and the list what LiveChannels::collect makes of its speakers, here with
// the height speakers inactive.
TEST(SpatialKernels, GlidingRingPansAimLikeWholeRowsAndListTheLiveSpeakers)
{
    Panner panner;
    panner.prepare(surround714);
    const int numActive = 8;
    for (const simd::Target target : availableTargets())
    {
        const SpatialKernels& kernels = spatialKernelsFor(target);
        SpeakerGainRamps<voices> ramps, expectedRamps;
        unsigned reached[voices] {}, expectedReached[voices] {};
        LiveChannels live[voices];
        for (int block = 0; block < 6; ++block)
        {
            Directions d;
            unsigned char aims[lanes] {};
            for (int k = 0; k < voices; ++k)
            {
                // Moving by block, some voices far, some falling silent or idle.
                d.azimuth[k] = -180.0f + std::fmod(3.7f * static_cast<float>(k) + 41.0f * static_cast<float>(block), 360.0f);
                d.elevation[k] = static_cast<float>((k * 7 + block * 13) % 91);
                aims[k] = (k + block) % 9 == 0 ? aimSilence : (k + block) % 13 == 0 ? aimNone : aimPan;
            }
            const bool snap = block == 0;
            kernels.panOnRings(panner.rings, { nullptr, nullptr, d.azimuth, d.elevation }, aims,
                               { ramps.gains, ramps.steps, reached, live, (1u << numActive) - 1u }, voices, 37.0f,
                               snap);
            for (int k = 0; k < voices; ++k)
            {
                if (aims[k] == aimNone)
                    continue;
                // The vector pan's targets, taken from a snapped row.
                SpeakerGainRamps<1> panRow;
                unsigned panReached[1] {};
                unsigned char panAim[lanes] {};
                panAim[0] = aims[k];
                Directions one;
                one.azimuth[0] = d.azimuth[k];
                one.elevation[0] = d.elevation[k];
                kernels.panOnRings(panner.rings, { nullptr, nullptr, one.azimuth, one.elevation }, panAim,
                                   { panRow.gains, panRow.steps, panReached }, 1, 1.0f, true);
                expectedReached[k] =
                    kernels.aimRow(panRow.gains[0], expectedRamps.gains[k], expectedRamps.steps[k], 37.0f, snap);
                ASSERT_EQ(reached[k], expectedReached[k]) << simd::targetName(target) << ", voice " << k;
                ASSERT_EQ(std::memcmp(ramps.gains[k], expectedRamps.gains[k], sizeof(ramps.gains[k])), 0);
                ASSERT_EQ(std::memcmp(ramps.steps[k], expectedRamps.steps[k], sizeof(ramps.steps[k])), 0);
                LiveChannels want;
                want.collect(reached[k], numActive);
                ASSERT_EQ(live[k].count, want.count);
                ASSERT_EQ(std::memcmp(live[k].channels, want.channels, static_cast<std::size_t>(want.count)), 0);
            }
            // The chunk moves every live ramp on; the rest stand still.
            for (int k = 0; k < voices; ++k)
                for (int c = 0; c < maxChannels; ++c)
                {
                    ramps.gains[k][c] += ramps.steps[k][c] * 37.0f;
                    expectedRamps.gains[k][c] += expectedRamps.steps[k][c] * 37.0f;
                }
        }
    }
}

namespace
{
// Voices all round, at elevations from 0 to `highest` degrees.
Directions directionsAllRound(int highest)
{
    Directions d;
    for (int k = 0; k < voices; ++k)
    {
        d.azimuth[k] = -180.0f + 3.6f * static_cast<float>(k);
        d.elevation[k] = static_cast<float>((k * 7) % (highest + 1));
    }
    return d;
}
} // namespace

// Every instruction set turns directions to the same bits, and to within a
// thousandth of a degree of the turn worked out in double precision.
TEST(SpatialKernels, TurnedDirectionsAreExactOnEveryTargetAndCloseToTheTrueTurn)
{
    const HeadOrientation head = HeadOrientation::fromYawPitchRoll(-63.0, 27.0, 141.0);
    const DirectionTurn turn = directionTurnOf(head);
    ASSERT_FALSE(turn.aboutVertical);
    double m[3][3];
    head.inverse().toMatrix(m);
    const Directions d = directionsAllRound(90);
    std::vector<float> firstAzimuth;
    for (const simd::Target target : availableTargets())
    {
        Directions out;
        spatialKernelsFor(target).turnVoices(turn, d.azimuth, d.elevation, out.azimuth, out.elevation, voices);
        if (firstAzimuth.empty())
            firstAzimuth.assign(out.azimuth, out.azimuth + voices);
        for (int k = 0; k < voices; ++k)
        {
            ASSERT_EQ(out.azimuth[k], firstAzimuth[static_cast<std::size_t>(k)]) << simd::targetName(target);
            const double az = d.azimuth[k] / HeadOrientation::degreesPerRadian;
            const double el = d.elevation[k] / HeadOrientation::degreesPerRadian;
            const double v[3] { std::sin(az) * std::cos(el), std::cos(az) * std::cos(el), std::sin(el) };
            double t[3];
            for (int i = 0; i < 3; ++i)
                t[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
            const double elevation = std::asin(std::clamp(t[2], -1.0, 1.0)) * HeadOrientation::degreesPerRadian;
            EXPECT_NEAR(out.elevation[k], elevation, 1e-3) << "voice " << k;
            // The azimuth is all but undefined straight up or down.
            if (std::abs(elevation) < 89.0)
            {
                const double azimuth = std::atan2(t[0], t[1]) * HeadOrientation::degreesPerRadian;
                EXPECT_NEAR(std::remainder(out.azimuth[k] - azimuth, 360.0), 0.0, 1e-3) << "voice " << k;
            }
            EXPECT_GE(out.azimuth[k], -180.0f);
            EXPECT_LT(out.azimuth[k], 180.0f);
        }
    }
}

// A turn about the vertical alone takes the short way (azimuths moved, no
// vectors) to what the whole turn gives.
TEST(SpatialKernels, ATurnAboutTheVerticalMovesAzimuthsAsTheWholeTurnDoes)
{
    const DirectionTurn vertical = directionTurnOf(HeadOrientation::fromYawPitchRoll(-63.0, 0.0, 0.0));
    ASSERT_TRUE(vertical.aboutVertical);
    EXPECT_NEAR(vertical.azimuthStep, 63.0f, 1e-4f) << "a head turned left hears everything further right";
    DirectionTurn whole = vertical;
    whole.aboutVertical = false;
    const Directions d = directionsAllRound(89);
    for (const simd::Target target : availableTargets())
    {
        Directions a, b;
        spatialKernelsFor(target).turnVoices(whole, d.azimuth, d.elevation, a.azimuth, a.elevation, voices);
        spatialKernelsFor(target).turnVoices(vertical, d.azimuth, d.elevation, b.azimuth, b.elevation, voices);
        for (int k = 0; k < voices; ++k)
        {
            EXPECT_NEAR(std::remainder(a.azimuth[k] - b.azimuth[k], 360.0f), 0.0f, 2e-3f) << "voice " << k;
            EXPECT_NEAR(a.elevation[k], b.elevation[k], 2e-3f) << "voice " << k;
            EXPECT_EQ(b.elevation[k], d.elevation[k]);
            EXPECT_GE(b.azimuth[k], -180.0f);
            EXPECT_LT(b.azimuth[k], 180.0f);
        }
    }
}
