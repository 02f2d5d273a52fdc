#include "DiffuseField.h"

#include "DiffuseFieldGains.h"
#include "Fourier.h"

#include <cmath>

namespace orvane::hrtftables
{
namespace
{
double radians(double degrees)
{
    return degrees * std::acos(-1.0) / 180.0;
}

// The share of the sphere one direction of a ring stands for: its band of
// elevation, half way to each neighbouring ring, split among its azimuths.
double directionWeight(const MhrFile& set, int ring)
{
    const int rings = static_cast<int>(set.rings.size());
    const double halfStep = 90.0 / (rings - 1);
    const double elevation = set.rings[static_cast<std::size_t>(ring)].elevation;
    const double top = std::min(90.0, elevation + halfStep);
    const double bottom = std::max(-90.0, elevation - halfStep);
    return (std::sin(radians(top)) - std::sin(radians(bottom))) / set.rings[static_cast<std::size_t>(ring)].azimuthCount;
}
} // namespace

std::vector<double> diffuseFieldPower(const MhrFile& set, int size)
{
    std::vector<double> power(static_cast<std::size_t>(size), 0.0);
    double totalWeight = 0.0;
    // Every channel: a set of one channel covers every direction for one ear,
    // which, mirrored, is every direction for the other.
    for (int ring = 0; ring < static_cast<int>(set.rings.size()); ++ring)
    {
        const auto& r = set.rings[static_cast<std::size_t>(ring)];
        const double weight = directionWeight(set, ring);
        for (int a = 0; a < r.azimuthCount; ++a)
            for (int c = 0; c < set.channels; ++c)
            {
                const auto m = magnitudeOf(set.response(r.firstResponse + a, c), set.length, size);
                for (std::size_t i = 0; i < power.size(); ++i)
                    power[i] += weight * m[i] * m[i];
                totalWeight += weight;
            }
    }
    for (auto& p : power)
        p /= totalWeight;
    return power;
}

std::vector<double> diffuseFieldEqualiser(const MhrFile& set, int size)
{
    return diffuseFieldGains(diffuseFieldPower(set, size), set.sampleRate);
}

} // namespace orvane::hrtftables
