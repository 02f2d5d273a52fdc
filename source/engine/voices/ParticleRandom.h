#pragma once

// The random stream of one particle. Integer arithmetic on 32 bits that wraps,
// so a cloud comes out the same on every machine and compiler; each particle
// seeds its own stream from its index, so particle i never depends on how many
// particles there are.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace orvane
{

class ParticleRandom
{
public:
    explicit ParticleRandom(int index) noexcept
        : state(((static_cast<std::uint32_t>(index) * 0x9E3779B1u + 0x85EBCA6Bu) ^ 0x9E3779B9u) | 1u)
    {
    }

    // In [0, 1). The state walks a linear congruential sequence; the output
    // is a mixed copy of it, never fed back, so the sequence keeps its period.
    double next() noexcept
    {
        state = state * 1664525u + 1013904223u;
        std::uint32_t h = state;
        h ^= h >> 15;
        h *= 0x2C1B3C6Du;
        h ^= h >> 12;
        h *= 0x297A2D39u;
        h ^= h >> 15;
        return static_cast<double>(h) * (1.0 / 4294967296.0);
    }

    // In [-1, 1).
    double uniform() noexcept { return 2.0 * next() - 1.0; }

    // Normal with a standard deviation of 0.45 (Box-Muller), clipped to
    // [-1, 1]: most values stay near the centre, a few reach the edges.
    double gaussian() noexcept
    {
        const double u1 = next();
        const double u2 = next();
        const double twoPi = 6.283185307179586476925;
        const double v = std::sqrt(-2.0 * std::log(std::max(u1, 1e-9))) * std::cos(twoPi * u2) * 0.45;
        return std::clamp(v, -1.0, 1.0);
    }

    std::uint32_t state;
};

} // namespace orvane
