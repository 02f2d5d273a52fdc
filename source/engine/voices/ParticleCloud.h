#pragma once

#include "Realtime.h"

// The particle cloud: up to 100 read heads on one shared delay line, each with
// its own time, gain and direction. The cloud is generated from twelve
// settings by a deterministic random stream per particle, and regenerated only
// when one of those settings changes. Generation allocates nothing.

#include <array>

namespace orvane
{

constexpr int maxParticles = 100;

struct Particle
{
    double time = 0.0;      // ms, 0.5..5000
    double gain = 0.0;      // dB, -60..12
    double azimuth = 0.0;   // degrees, -180..180
    double elevation = 0.0; // degrees, 0..90
};

enum ParticlePattern : int
{
    patternSphere = 0,
    patternHorizontal = 1,
    patternVertical = 2,
    patternSoundscape3D = 3
};

enum ParticleDistribution : int
{
    distributionLinear = 0,
    distributionGaussian = 1
};

// The twelve particle fields of the engine's settings snapshot, same names,
// same units (fractions where the parameter is in percent).
struct ParticleSettings
{
    int particleCount = 32;
    int particlePattern = patternSphere;
    int particleDistribution = distributionLinear;
    double particleTime = 320.0;
    double particleGain = -6.0;
    double particleFeedback = 0.0;
    double particleAzimuth = 0.0;
    double particleElevation = 0.0;
    double particleTimeDiv = 0.35;
    double particleGainDiv = 6.0;
    double particlePanDiv = 60.0;
    double particleDistance = 0.5;

    // Copies the twelve fields out of any record that has them, such as the
    // engine's settings snapshot.
    template <typename Settings>
    static ParticleSettings from(const Settings& s) noexcept
    {
        ParticleSettings p;
        p.particleCount = s.particleCount;
        p.particlePattern = s.particlePattern;
        p.particleDistribution = s.particleDistribution;
        p.particleTime = s.particleTime;
        p.particleGain = s.particleGain;
        p.particleFeedback = s.particleFeedback;
        p.particleAzimuth = s.particleAzimuth;
        p.particleElevation = s.particleElevation;
        p.particleTimeDiv = s.particleTimeDiv;
        p.particleGainDiv = s.particleGainDiv;
        p.particlePanDiv = s.particlePanDiv;
        p.particleDistance = s.particleDistance;
        return p;
    }

    // Exact comparison: any change, however small, regenerates.
    bool operator==(const ParticleSettings& o) const noexcept;
    bool operator!=(const ParticleSettings& o) const noexcept { return ! (*this == o); }
};

class ParticleCloud
{
public:
    // Regenerates when the cloud has never been generated or any of the
    // twelve fields differs from the last generation.
    void update(const ParticleSettings& settings) noexcept ORVANE_NONBLOCKING;

    // Regenerates unconditionally.
    void generate(const ParticleSettings& settings) noexcept;

    template <typename Settings>
    void update(const Settings& settings) noexcept
    {
        update(ParticleSettings::from(settings));
    }

    template <typename Settings>
    void generate(const Settings& settings) noexcept
    {
        generate(ParticleSettings::from(settings));
    }

    // Sum of the linear gains of the particles in use: the largest gain the
    // summed cloud can have from the line back into it.
    double linearGainSum() const noexcept { return gainSum; }

    // Target of the particle line's recirculation for a feedback setting:
    // scaled by the cloud's summed gain so that the loop gain through all
    // particles together stays at or below the feedback, never 1.
    double recirculationTarget(double particleFeedback) const noexcept ORVANE_NONBLOCKING;

    std::array<Particle, maxParticles> particles {};
    // 10^(gain / 20) of each generated particle, so the engine's per-block
    // targets need no pow.
    std::array<double, maxParticles> linearGains {};
    int count = 0;
    ParticleSettings cached {};
    bool valid = false;

private:
    void regenerate(const ParticleSettings& settings, unsigned parts) noexcept ORVANE_NONBLOCKING;

    double gainSum = 0.0;
};

} // namespace orvane
