/*
 * Estimates each direction's area by counting: lattice points go to their nearest direction, and
 * the counts are divided by the number of points that found one near enough. Everything is
 * compared as cosines between unit vectors, so a larger value means nearer.
 */
#include "SphereShares.h"

#include "HeadChecks.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orvane::heads
{
namespace
{
using Vector = std::array<double, 3>;

Vector unitVector(double azimuth, double elevation)
{
    const double toRadians = std::acos(-1.0) / 180.0;
    const double a = azimuth * toRadians, e = elevation * toRadians;
    return { std::cos(e) * std::cos(a), std::cos(e) * std::sin(a), std::sin(e) };
}

double dot(const Vector& a, const Vector& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Points spread evenly over the sphere: equal steps of height, the golden
// angle between one point's longitude and the next.
Vector latticePoint(int index, int count)
{
    const double pi = std::acos(-1.0);
    // Heights sit mid-step, so four points lie at 0.75, 0.25, -0.25 and -0.75, and none falls on a
    // pole.
    const double z = 1.0 - (2.0 * index + 1.0) / count;
    const double r = std::sqrt(1.0 - z * z);
    const double longitude = index * pi * (3.0 - std::sqrt(5.0));
    return { r * std::cos(longitude), r * std::sin(longitude), z };
}
} // namespace

std::vector<double> sphereShares(const MeasuredHead& head)
{
    std::vector<Vector> directions;
    for (const auto& d : head.directions)
        directions.push_back(unitVector(d.azimuth, d.elevation));
    // 100 directions get 4096 points and 700 get 5600; the upper bound limits the work, which is
    // points times directions.
    const int points = std::clamp(8 * head.directionCount(), 4096, 65536);
    const double farthest = std::cos(coverageLimitDegrees * std::acos(-1.0) / 180.0);

    std::vector<double> shares(directions.size(), 0.0);
    double counted = 0.0;
    for (int p = 0; p < points; ++p)
    {
        const auto point = latticePoint(p, points);
        std::size_t nearest = 0;
        double best = -2.0;
        for (std::size_t d = 0; d < directions.size(); ++d)
            if (const double c = dot(point, directions[d]); c > best)
            {
                best = c;
                nearest = d;
            }
        if (best >= farthest)
        {
            shares[nearest] += 1.0;
            counted += 1.0;
        }
    }
    // If no point was counted, equal shares keep the sum at one and avoid dividing by zero.
    for (auto& s : shares)
        s = counted > 0.0 ? s / counted : 1.0 / static_cast<double>(shares.size());
    return shares;
}

} // namespace orvane::heads
