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

// fmod(index x the golden angle, 360), without fmod's cost: the product is
// below 2^53 and 360 k an integer, so the difference is exact, as fmod is.
double goldenTurn(int index) noexcept
{
    const double turns = index * goldenAngleDegrees;
    double wrapped = turns - 360.0 * std::floor(turns / 360.0);
    // The quotient's rounding can put the floor one turn too high.
    if (wrapped < 0.0)
        wrapped += 360.0;
    return wrapped;
}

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

// What a particle's settings shape: when only some of the settings change,
// only those parts are computed again, and the rest stays as it was.
enum ParticlePart : unsigned
{
    partTime = 1u,
    partGain = 2u,
    partDirection = 4u,
    allParts = partTime | partGain | partDirection,
};

struct CloudShape
{
    double T, E, td, gd, pd, D;

    explicit CloudShape(const ParticleSettings& settings) noexcept
        : T(limit(settings.particleTime, 1.0, maxParticleTimeMs)), E(limit(settings.particleElevation, 0.0, 90.0)),
          td(limit(settings.particleTimeDiv, 0.0, 1.0)), gd(limit(settings.particleGainDiv, 0.0, 24.0)),
          pd(limit(settings.particlePanDiv, 0.0, 180.0)), D(limit(settings.particleDistance, 0.0, 1.0))
    {
    }
};

// 10^(gain / 20) takes a pow, which the cloud computes only for a new gain.
double linearGainOf(double db) noexcept
{
    return std::pow(10.0, db / 20.0);
}

void makeParticle(int index, const ParticleSettings& s, const CloudShape& c, unsigned parts, Particle& p) noexcept
{
    ParticleRandom random(index);
    const int pattern = limit(s.particlePattern, patternSphere, patternSoundscape3D);

    // The draw order is part of the cloud's identity: changing it changes
    // every particle. The time takes the first draw, so it alone needs no
    // other.
    const int draws = parts == partTime ? 1 : 5;
    double R[5];
    if (s.particleDistribution >= distributionGaussian)
        for (int i = 0; i < draws; ++i)
            R[i] = random.gaussian();
    else
        for (int i = 0; i < draws; ++i)
            R[i] = random.uniform();
    if ((parts & partTime) != 0)
        p.time = limit((R[0] * c.td + 1.0) * c.T, minParticleTimeMs, maxParticleTimeMs);
    if (parts == partTime)
        return;
    const double UX = random.next();

    const double r = std::abs(R[2]);
    double q = 0.15 + 0.85 * r;
    const double A = s.particleAzimuth;
    double a0 = 0.0;
    double e0 = 0.0;
    switch (pattern)
    {
        case patternSphere:
            if ((parts & partDirection) == 0)
                break;
            // asin spreads the elevations evenly over the sphere's surface
            // rather than over the angle.
            e0 = c.E + 0.5 * (std::asin(limit(2.0 * UX - 1.0, -1.0, 1.0)) * radiansToDegrees);
            a0 = goldenTurn(index) + A - 180.0;
            break;
        case patternHorizontal:
            a0 = 360.0 * UX + A - 180.0;
            e0 = c.E;
            break;
        case patternVertical:
            a0 = A + 25.0 * R[3];
            e0 = limit(c.E + UX * (90.0 - c.E), 0.0, 90.0);
            break;
        default: // patternSoundscape3D: farther particles also sit higher
            a0 = 360.0 * UX + A - 180.0;
            if ((parts & partDirection) != 0)
                e0 = limit(c.E + 60.0 * std::pow(r, 0.7), 0.0, 90.0);
            if ((parts & partGain) != 0)
                q = 0.2 + 0.8 * std::pow(r, 0.6);
            break;
    }

    if ((parts & partDirection) != 0)
    {
        p.azimuth = wrap180(a0 + 0.5 * c.pd * R[3]);
        p.elevation =
            pattern == patternHorizontal ? limit(e0, 0.0, 90.0) : limit(e0 + 0.5 * c.pd * R[4], 0.0, 90.0);
    }
    if ((parts & partGain) != 0)
    {
        const double g1 = limit(s.particleGain + R[1] * c.gd, minParticleGainDb, maxParticleGainDb);
        p.gain =
            limit(g1 - distanceDropDb * c.D * std::pow(limit(q, 0.0, 1.0), 1.5), minParticleGainDb, maxParticleGainDb);
    }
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
    if (! valid)
    {
        generate(settings);
        return;
    }
    if (cached == settings)
        return;
    // When only times, gains or directions change (a knob turned, or
    // automated every block), only those parts are computed again, the same
    // values a whole generation would give; any other change regenerates
    // the whole cloud.
    unsigned parts = allParts;
    if (settings.particlePattern == cached.particlePattern
        && settings.particleDistribution == cached.particleDistribution
        && settings.particleCount == cached.particleCount && settings.particleFeedback == cached.particleFeedback)
    {
        parts = 0u;
        if (settings.particleTime != cached.particleTime || settings.particleTimeDiv != cached.particleTimeDiv)
            parts |= partTime;
        if (settings.particleGain != cached.particleGain || settings.particleGainDiv != cached.particleGainDiv
            || settings.particleDistance != cached.particleDistance)
            parts |= partGain;
        if (settings.particleAzimuth != cached.particleAzimuth
            || settings.particleElevation != cached.particleElevation
            || settings.particlePanDiv != cached.particlePanDiv)
            parts |= partDirection;
    }
    regenerate(settings, parts);
}

void ParticleCloud::generate(const ParticleSettings& settings) noexcept
{
    count = 0; // no particle is kept
    regenerate(settings, allParts);
    valid = true;
}

void ParticleCloud::regenerate(const ParticleSettings& settings, unsigned parts) noexcept
{
    // Particles below the count of the last generation hold its values;
    // those past it are generated whole.
    const int kept = count;
    cached = settings;
    count = limit(settings.particleCount, 1, maxParticles);
    const CloudShape shape(settings);

    // Particles from count on keep what they held: they are not read, and
    // raising the count again regenerates them anyway.
    gainSum = 0.0;
    for (int i = 0; i < count; ++i)
    {
        const unsigned partsOfThis = i < kept ? parts : allParts;
        if (partsOfThis != 0u)
            makeParticle(i, settings, shape, partsOfThis, particles[i]);
        if ((partsOfThis & partGain) != 0)
            linearGains[i] = linearGainOf(particles[i].gain);
        gainSum += linearGains[i];
    }
}

double ParticleCloud::recirculationTarget(double particleFeedback) const noexcept
{
    return limit(particleFeedback, 0.0, maxFeedback) / std::max(1.0, gainSum);
}

} // namespace orvane
