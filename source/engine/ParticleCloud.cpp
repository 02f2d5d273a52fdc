#include "ParticleCloud.h"

#include "Angles.h"
#include "ParticleRandom.h"

#include <algorithm>
#include <cmath>

namespace orvane
{
namespace
{
constexpr double radiansToDegrees = 180.0 / 3.14159265358979323846;
constexpr double minParticleTimeMs = 0.5;
constexpr double maxParticleTimeMs = 5000.0;
constexpr double minParticleGainDb = -60.0;
constexpr double maxParticleGainDb = 12.0;
constexpr double maxFeedback = 0.95;

// The golden angle: successive sphere particles step round the circle by it,
// so no two ever line up however many there are.
constexpr double goldenAngleDegrees = 137.50776405003785;

// Far particles lose up to this much level at full distance setting.
constexpr double distanceDropDb = 24.0;

// Clamp that sends NaN to the lower end, so a broken setting still yields a
// usable particle.
double limit(double x, double lo, double hi) noexcept
{
    return x > lo ? (x < hi ? x : hi) : lo;
}

int limit(int x, int lo, int hi) noexcept
{
    return x < lo ? lo : (x > hi ? hi : x);
}

Particle makeParticle(int index, const ParticleSettings& s, double T, double E, double td, double gd, double pd, double D) noexcept
{
    ParticleRandom random(index);
    const int pattern = limit(s.particlePattern, patternSphere, patternSoundscape3D);

    // The draw order is part of the cloud's identity: changing it changes
    // every particle.
    double R[5];
    if (s.particleDistribution >= distributionGaussian)
        for (double& r : R)
            r = random.gaussian();
    else
        for (double& r : R)
            r = random.uniform();
    const double UX = random.next();

    Particle p;
    p.time = limit((R[0] * td + 1.0) * T, minParticleTimeMs, maxParticleTimeMs);
    const double g1 = limit(s.particleGain + R[1] * gd, minParticleGainDb, maxParticleGainDb);

    const double r = std::abs(R[2]);
    double q = 0.15 + 0.85 * r;
    const double A = s.particleAzimuth;
    double a0 = 0.0;
    double e0 = 0.0;
    switch (pattern)
    {
        case patternSphere:
            // asin spreads the elevations evenly over the sphere's surface
            // rather than over the angle.
            e0 = E + 0.5 * (std::asin(limit(2.0 * UX - 1.0, -1.0, 1.0)) * radiansToDegrees);
            a0 = std::fmod(index * goldenAngleDegrees, 360.0) + A - 180.0;
            break;
        case patternHorizontal:
            a0 = 360.0 * UX + A - 180.0;
            e0 = E;
            break;
        case patternVertical:
            a0 = A + 25.0 * R[3];
            e0 = limit(E + UX * (90.0 - E), 0.0, 90.0);
            break;
        default: // patternSoundscape3D: farther particles also sit higher
            a0 = 360.0 * UX + A - 180.0;
            e0 = limit(E + 60.0 * std::pow(r, 0.7), 0.0, 90.0);
            q = 0.2 + 0.8 * std::pow(r, 0.6);
            break;
    }

    p.azimuth = wrap180(a0 + 0.5 * pd * R[3]);
    p.elevation = pattern == patternHorizontal ? limit(e0, 0.0, 90.0) : limit(e0 + 0.5 * pd * R[4], 0.0, 90.0);
    p.gain = limit(g1 - distanceDropDb * D * std::pow(limit(q, 0.0, 1.0), 1.5), minParticleGainDb, maxParticleGainDb);
    return p;
}
} // namespace

bool ParticleSettings::operator==(const ParticleSettings& o) const noexcept
{
    return particleCount == o.particleCount && particlePattern == o.particlePattern
           && particleDistribution == o.particleDistribution && particleTime == o.particleTime
           && particleGain == o.particleGain && particleFeedback == o.particleFeedback
           && particleAzimuth == o.particleAzimuth && particleElevation == o.particleElevation
           && particleTimeDiv == o.particleTimeDiv && particleGainDiv == o.particleGainDiv
           && particlePanDiv == o.particlePanDiv && particleDistance == o.particleDistance;
}

void ParticleCloud::update(const ParticleSettings& settings) noexcept
{
    if (valid && cached == settings)
        return;
    generate(settings);
}

void ParticleCloud::generate(const ParticleSettings& settings) noexcept
{
    cached = settings;
    valid = true;
    count = limit(settings.particleCount, 1, maxParticles);

    const double T = limit(settings.particleTime, 1.0, maxParticleTimeMs);
    const double E = limit(settings.particleElevation, 0.0, 90.0);
    const double td = limit(settings.particleTimeDiv, 0.0, 1.0);
    const double gd = limit(settings.particleGainDiv, 0.0, 24.0);
    const double pd = limit(settings.particlePanDiv, 0.0, 180.0);
    const double D = limit(settings.particleDistance, 0.0, 1.0);

    // Particles from count on keep what they held: they are not read, and
    // raising the count again regenerates them anyway.
    gainSum = 0.0;
    for (int i = 0; i < count; ++i)
    {
        particles[i] = makeParticle(i, settings, T, E, td, gd, pd, D);
        linearGains[i] = std::pow(10.0, particles[i].gain / 20.0);
        gainSum += linearGains[i];
    }
}

double ParticleCloud::recirculationTarget(double particleFeedback) const noexcept
{
    return limit(particleFeedback, 0.0, maxFeedback) / std::max(1.0, gainSum);
}

} // namespace orvane
