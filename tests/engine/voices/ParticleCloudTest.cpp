/*
 * Checks the cloud of particles generated from a set of particle settings, each with a time, gain,
 * azimuth and elevation. Fixed reference values and bitwise comparisons pin the result, since the
 * same settings must give the same cloud every time. generate computes a cloud outright, while
 * update compares the settings with those it last used and recomputes what is needed. Several
 * tests therefore run the two side by side or plant a marker particle to see whether update
 * touched it. The rest cover clamping of extreme input and the feedback limit derived from the
 * particles' summed linear gain.
 */
#include "ParticleCloud.h"

#include "EngineSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace orvane;

namespace
{
// Base settings with every divergence above zero, so that each particle property varies. The
// reference table below was computed from these numbers, so changing one of them invalidates the
// rows that use spread. Feedback keeps its default.
ParticleSettings spread(int pattern, int distribution)
{
    ParticleSettings s;
    s.particleCount = 100;
    s.particlePattern = pattern;
    s.particleDistribution = distribution;
    s.particleTime = 800.0;
    s.particleGain = -3.0;
    s.particleAzimuth = 40.0;
    s.particleElevation = 10.0;
    s.particleTimeDiv = 0.8;
    s.particleGainDiv = 12.0;
    s.particlePanDiv = 90.0;
    s.particleDistance = 0.7;
    return s;
}

// Compares bytes, which is stricter than ==: 0.0 and -0.0 differ, and so does a change in the last
// bit. It relies on Particle having no padding, whose bytes could differ between equal particles.
bool sameParticle(const Particle& a, const Particle& b)
{
    return std::memcmp(&a, &b, sizeof(Particle)) == 0;
}
} // namespace

// Reference particles computed independently from the generator's formulas.
// They pin the cloud across runs, machines and refactorings: a preset must
// sound the same wherever it is opened.
TEST(ParticleCloud, SameSettingsGiveTheSameCloudEverywhere)
{
    struct Case
    {
        ParticleSettings settings;
        int index;
        // Filled by position as time, gain, azimuth, elevation, so reordering the fields of
        // Particle would change the meaning of every row.
        Particle expected;
    };
    // Rows 31 and 99 are the last particles of clouds of 32 and 100. In the row for particle 0 of
    // the 3D pattern the first Gaussian draw is clipped to -1, so its time is 800 x (1 - 0.8) =
    // 160 exactly.
    const Case cases[] {
        { ParticleSettings {}, 0, { 220.6599541530013, -10.618751892109174, -168.8389817532152, 20.61624210869791 } },
        { ParticleSettings {}, 1, { 356.73536478728056, -13.390277948024165, -65.93686343147488, 0.0 } },
        { ParticleSettings {}, 31, { 417.28655034303665, -13.521769065749664, 132.57114164319592, 0.0 } },
        { spread(patternHorizontal, distributionLinear), 7, { 628.8374823331833, -21.604723157190282, 177.24260801216587, 10.0 } },
        { spread(patternVertical, distributionGaussian), 3, { 882.9494958331168, -18.215895554942456, 62.26303239734386, 52.5501573316214 } },
        { spread(patternSoundscape3D, distributionGaussian), 0, { 160.0, -17.25415941538693, -87.67067520105564, 42.88063249629953 } },
        { spread(patternSoundscape3D, distributionGaussian), 99, { 831.5896105553694, -1.0152229806068176, -107.29036751602321, 22.866514880433456 } },
    };
    for (const auto& c : cases)
    {
        ParticleCloud cloud;
        cloud.generate(c.settings);
        const Particle& p = cloud.particles[c.index];
        const double tolerance = 1e-9;
        EXPECT_NEAR(p.time, c.expected.time, tolerance) << c.index;
        EXPECT_NEAR(p.gain, c.expected.gain, tolerance) << c.index;
        EXPECT_NEAR(p.azimuth, c.expected.azimuth, tolerance) << c.index;
        EXPECT_NEAR(p.elevation, c.expected.elevation, tolerance) << c.index;

        // A second object shares no state with the first, so equality here shows that the result
        // depends on the settings alone.
        ParticleCloud again;
        again.generate(c.settings);
        for (int i = 0; i < cloud.count; ++i)
            EXPECT_TRUE(sameParticle(cloud.particles[i], again.particles[i])) << i;
    }

    // The engine hands its whole settings snapshot; only the particle fields count.
    ParticleCloud fromEngine;
    fromEngine.update(EngineSettings {});
    // The default engine settings must carry the same particle defaults as ParticleSettings,
    // because the time expected below is that of the first table row.
    EXPECT_EQ(fromEngine.count, 32);
    EXPECT_NEAR(fromEngine.particles[0].time, 220.6599541530013, 1e-9);
}

TEST(ParticleCloud, ParticleDoesNotDependOnTheCount)
{
    for (int pattern = patternSphere; pattern <= patternSoundscape3D; ++pattern)
    {
        // Alternates the distribution with the pattern number, so both are exercised without
        // running each combination.
        auto settings = spread(pattern, pattern % 2);
        settings.particleCount = 64;
        ParticleCloud cloud;
        cloud.generate(settings);
        const auto before = cloud.particles;

        // Shrinks and later regrows through update on the same cloud. Particle i must depend on
        // its index and not on how many others there are, or changing the count would move the
        // particles already sounding.
        settings.particleCount = 16;
        cloud.update(settings);
        EXPECT_EQ(cloud.count, 16);
        for (int i = 0; i < 64; ++i) // 16..63 are simply no longer read
            EXPECT_TRUE(sameParticle(cloud.particles[i], before[i])) << pattern << ":" << i;

        settings.particleCount = 64;
        cloud.update(settings);
        for (int i = 0; i < 64; ++i)
            EXPECT_TRUE(sameParticle(cloud.particles[i], before[i])) << pattern << ":" << i;
    }
}

// With all divergences at 0, time, gain and elevation must equal the settings without any
// rounding, hence the exact comparisons. Azimuth is the exception, because the horizontal pattern
// places particles around the whole circle even without pan divergence.
TEST(ParticleCloud, OneUndivergedParticleSitsExactlyOnTheSettings)
{
    ParticleSettings s;
    s.particleCount = 1;
    s.particlePattern = patternHorizontal;
    s.particleTime = 800.0;
    s.particleGain = -3.0;
    // Large enough to force a wrap: the draw gives about 148.02, adding 150 makes 298.02, and
    // subtracting 360 leaves -61.98.
    s.particleAzimuth = 150.0;
    s.particleElevation = 10.0;
    s.particleTimeDiv = 0.0;
    s.particleGainDiv = 0.0;
    s.particlePanDiv = 0.0;
    s.particleDistance = 0.0;

    ParticleCloud cloud;
    cloud.generate(s);
    ASSERT_EQ(cloud.count, 1);
    const Particle& p = cloud.particles[0];
    EXPECT_EQ(p.time, 800.0);
    EXPECT_EQ(p.gain, -3.0);
    EXPECT_EQ(p.elevation, 10.0);
    // 360 x 0.911167909624055 - 180 + 150, wrapped: the sixth draw of stream 0.
    EXPECT_NEAR(p.azimuth, -61.97955253534019, 1e-9);

    s.particleTime = 0.0; // acts as 1 ms
    cloud.generate(s);
    EXPECT_EQ(cloud.particles[0].time, 1.0);
}

TEST(ParticleCloud, VerticalWithoutPanDivergenceStaysNearTheAzimuth)
{
    auto s = spread(patternVertical, distributionLinear);
    s.particlePanDiv = 0.0;
    s.particleAzimuth = 170.0; // the spread crosses the back of the circle
    ParticleCloud cloud;
    cloud.generate(s);
    double widest = 0.0;
    // The remainder folds the difference into -180 to 180. A particle at -175 is then 15 degrees
    // from 170, where plain subtraction would give 345.
    for (int i = 0; i < cloud.count; ++i)
        widest = std::max(widest, std::abs(std::remainder(cloud.particles[i].azimuth - 170.0, 360.0)));
    EXPECT_LE(widest, 25.0);
    // The lower bound keeps the test from passing on a cloud that has collapsed onto the azimuth.
    EXPECT_GT(widest, 20.0);
}

TEST(ParticleCloud, ExtremeSettingsStayInsideTheClamps)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Extreme
    {
        double time, gain, elevation, timeDiv, gainDiv, panDiv, distance;
    };
    // The rows run from the largest regular values through numbers far outside the ranges, on both
    // sides, to infinities and NaN. Each must still give particles inside the limits checked
    // below.
    const Extreme extremes[] {
        { 1.0, 12.0, 90.0, 1.0, 24.0, 180.0, 1.0 },
        { 0.0, -60.0, 0.0, 5.0, 1000.0, 1e6, 10.0 },
        { 1e9, 1000.0, 500.0, 1.0, 24.0, 180.0, -3.0 },
        { -50.0, -1000.0, -50.0, -1.0, -24.0, -180.0, 1.0 },
        { inf, inf, inf, inf, inf, inf, inf },
        { nan, nan, nan, nan, nan, nan, nan },
    };
    for (int pattern = -1; pattern <= 4; ++pattern)
        for (int distribution = 0; distribution <= 1; ++distribution)
            for (const auto& e : extremes)
            {
                ParticleSettings s;
                // More than a cloud can hold, so the count must be cut to maxParticles.
                s.particleCount = 500;
                s.particlePattern = pattern;
                s.particleDistribution = distribution;
                s.particleTime = e.time;
                s.particleGain = e.gain;
                s.particleElevation = e.elevation;
                s.particleTimeDiv = e.timeDiv;
                s.particleGainDiv = e.gainDiv;
                s.particlePanDiv = e.panDiv;
                s.particleDistance = e.distance;
                // Close to the back of the circle, so spreads cross the point where azimuth wraps.
                // The valid range is half open: 180 itself must come out as -180.
                s.particleAzimuth = -170.0;

                ParticleCloud cloud;
                cloud.generate(s);
                ASSERT_EQ(cloud.count, maxParticles);
                for (int i = 0; i < cloud.count; ++i)
                {
                    const Particle& p = cloud.particles[i];
                    const auto where = ::testing::Message() << "pattern " << pattern << " distribution " << distribution
                                                            << " time " << e.time << " particle " << i;
                    // Written as comparisons that must hold, so a NaN fails the check, since every
                    // ordered comparison with NaN is false.
                    EXPECT_TRUE(p.time >= 0.5 && p.time <= 5000.0) << where << " " << p.time;
                    EXPECT_TRUE(p.gain >= -60.0 && p.gain <= 12.0) << where << " " << p.gain;
                    EXPECT_TRUE(p.elevation >= 0.0 && p.elevation <= 90.0) << where << " " << p.elevation;
                    EXPECT_TRUE(p.azimuth >= -180.0 && p.azimuth < 180.0) << where << " " << p.azimuth;
                }
            }

    // The shortest particle time: 1 ms with full divergence reaches the floor.
    auto s = spread(patternSphere, distributionLinear);
    s.particleTime = 1.0;
    s.particleTimeDiv = 1.0;
    ParticleCloud cloud;
    cloud.generate(s);
    // Starts at the undiverged time. The exact 0.5 expected afterwards needs at least one particle
    // held at the floor and none below it.
    double shortest = 1.0;
    for (int i = 0; i < cloud.count; ++i)
        shortest = std::min(shortest, cloud.particles[i].time);
    EXPECT_EQ(shortest, 0.5);

    // The count is clamped at the low end too: a cloud has at least one particle.
    s.particleCount = 0;
    cloud.generate(s);
    EXPECT_EQ(cloud.count, 1);
}

TEST(ParticleCloud, RegeneratesOnlyWhenAParticleSettingChanges)
{
    ParticleCloud cloud;
    EXPECT_FALSE(cloud.valid);
    auto s = spread(patternSphere, distributionGaussian);
    cloud.update(s); // never generated: generates
    ASSERT_TRUE(cloud.valid);
    const Particle original = cloud.particles[5];

    // Values written over a particle by hand. If they survive an update, nothing was recomputed;
    // if they are gone, that particle was written again.
    const Particle marker { 1.0, 2.0, 3.0, 4.0 };
    cloud.particles[5] = marker;
    cloud.update(s);
    EXPECT_TRUE(sameParticle(cloud.particles[5], marker)) << "unchanged settings must not regenerate";

    s.particleFeedback = 0.5; // regenerates, to the same cloud
    cloud.update(s);
    EXPECT_TRUE(sameParticle(cloud.particles[5], original));

    // Planted again because the update above has overwritten it.
    cloud.particles[5] = marker;
    // Moves the distance by the smallest step a double allows, which a comparison with any
    // tolerance could miss.
    s.particleDistance = std::nextafter(s.particleDistance, 1.0);
    cloud.update(s);
    EXPECT_FALSE(sameParticle(cloud.particles[5], marker)) << "the comparison is exact";
}

// The loop from the particle line through every particle back into the line
// must stay below 1 however loud and numerous the particles are.
TEST(ParticleCloud, RecirculationKeepsTheLoopGainBelowOne)
{
    struct Case
    {
        int count;
        double gain, feedback;
    };
    // Feedback of 2.0 and -1.0 lies outside the accepted range and must act as 0.95 and 0.
    const Case cases[] {
        { 100, 12.0, 0.95 }, { 100, 12.0, 2.0 }, { 3, 0.0, 0.9 }, { 1, -12.0, 0.95 }, { 50, -6.0, -1.0 },
    };
    for (const auto& c : cases)
    {
        auto s = spread(patternHorizontal, distributionLinear);
        s.particleCount = c.count;
        s.particleGain = c.gain;
        s.particleFeedback = c.feedback;
        ParticleCloud cloud;
        cloud.generate(s);

        double sum = 0.0;
        for (int i = 0; i < cloud.count; ++i)
            sum += std::pow(10.0, cloud.particles[i].gain / 20.0);
        EXPECT_NEAR(cloud.linearGainSum(), sum, 1e-12);

        // The target is the feedback divided by the gain sum, but only when that sum exceeds 1.
        // With feedback 0.9 and a sum of 4 it is 0.225, for a loop gain of 0.9. With a sum of 0.5
        // it stays 0.9, for a loop gain of 0.45.
        const double target = cloud.recirculationTarget(c.feedback);
        const double feedback = std::clamp(c.feedback, 0.0, 0.95);
        EXPECT_LE(target * sum, 0.95 + 1e-12) << c.count;
        EXPECT_NEAR(target, feedback / std::max(1.0, sum), 1e-12) << c.count; // a quiet cloud keeps the full feedback
    }
}

// A cloud updated from one set of settings to the next, computing again only
// what changed, must hold exactly the cloud a whole generation gives, for
// every kind of change, pattern and distribution, and through a chain of
// changes (each builds on what the last one kept).
TEST(ParticleCloud, UpdatingPartsGivesTheCloudAWholeGenerationGives)
{
    using Change = void (*)(ParticleSettings&);
    // Applied in this order to one settings object that is never reset, so each entry starts from
    // what the earlier ones left: the gain goes from -3 to 1.5 and later to -9. The count drops to
    // 37 and returns to 100, so the particles dropped in between must be right again.
    const Change changes[] {
        [](ParticleSettings& s) { s.particleTime *= 1.37; },
        [](ParticleSettings& s) { s.particleTimeDiv = 0.25; },
        [](ParticleSettings& s) { s.particleGain += 4.5; },
        [](ParticleSettings& s) { s.particleGainDiv = 3.0; },
        [](ParticleSettings& s) { s.particleDistance = 0.2; },
        [](ParticleSettings& s) { s.particleAzimuth -= 75.0; },
        [](ParticleSettings& s) { s.particleElevation = 35.0; },
        [](ParticleSettings& s) { s.particlePanDiv = 20.0; },
        [](ParticleSettings& s) {
            // Changes time, gain and pan together, so an update that handles just one changed part
            // per call would be caught.
            s.particleTime = 120.0;
            s.particleGain = -9.0;
            s.particlePanDiv = 170.0;
        },
        [](ParticleSettings& s) { s.particleCount = 37; },
        [](ParticleSettings& s) { s.particleCount = 100; },
        [](ParticleSettings& s) { s.particleFeedback = 0.6; },
    };
    for (int pattern = patternSphere; pattern <= patternSoundscape3D; ++pattern)
        for (const int distribution : { distributionLinear, distributionGaussian })
        {
            ParticleSettings s = spread(pattern, distribution);
            // Lives through the whole chain, so anything stale it keeps shows up at a later step.
            // The cloud it is compared with is built new each time and has nothing to carry over.
            ParticleCloud updated;
            updated.update(s);
            for (const Change change : changes)
            {
                change(s);
                updated.update(s);
                ParticleCloud whole;
                whole.generate(s);
                ASSERT_EQ(updated.count, whole.count);
                for (int i = 0; i < whole.count; ++i)
                {
                    ASSERT_TRUE(sameParticle(updated.particles[i], whole.particles[i]))
                        << "pattern " << pattern << ", distribution " << distribution << ", particle " << i;
                    // The linear gains are stored beside the particles' dB gains, so an update
                    // that refreshed one and not the other would pass the particle check and fail
                    // here.
                    ASSERT_EQ(updated.linearGains[i], whole.linearGains[i]);
                }
                // Exact, unlike the tolerance used in the feedback test: a sum adjusted by
                // differences instead of added up afresh could drift in its last bits.
                ASSERT_EQ(updated.linearGainSum(), whole.linearGainSum());
            }
        }
}
