#include "AmbisonicEncoder.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orvane
{
namespace
{
constexpr double degreesToRadians = 3.14159265358979323846 / 180.0;
constexpr int orders = maxAmbisonicOrder + 1;

// sqrt((2 - [m = 0]) (n - m)! / (n + m)!), the SN3D factor of degree n and
// order m >= 0; worked out once, when the engine loads.
std::array<std::array<double, orders>, orders> sn3dFactors()
{
    std::array<std::array<double, orders>, orders> factors {};
    for (int n = 0; n < orders; ++n)
        for (int m = 0; m <= n; ++m)
        {
            double ratio = 1.0; // (n - m)! / (n + m)!
            for (int k = n - m + 1; k <= n + m; ++k)
                ratio /= k;
            factors[(size_t) n][(size_t) m] = std::sqrt((m == 0 ? 1.0 : 2.0) * ratio);
        }
    return factors;
}

const auto sn3d = sn3dFactors();

std::array<float, orders * orders> singleFactors()
{
    std::array<float, orders * orders> table {};
    for (int n = 0; n < orders; ++n)
        for (int m = 0; m <= n; ++m)
            table[(size_t) (n * orders + m)] = (float) sn3d[(size_t) n][(size_t) m];
    return table;
}

const auto sn3dSingle = singleFactors();
} // namespace

const float* sn3dFactorTable() noexcept
{
    return sn3dSingle.data();
}

void encodeAmbisonic(int order, double azimuthDegrees, double elevationDegrees, float* gains) noexcept
{
    order = std::clamp(order, 0, maxAmbisonicOrder);
    // AmbiX turns anticlockwise from the front; the engine's azimuth turns
    // clockwise (negative to the left).
    const double azimuth = -azimuthDegrees * degreesToRadians;
    const double elevation = elevationDegrees * degreesToRadians;
    const double x = std::sin(elevation);
    const double c = std::cos(elevation);

    // The associated Legendre functions of sin(elevation), without the
    // Condon-Shortley phase, by the usual recurrences: along the diagonal,
    // one step off it, then up each order.
    double legendre[orders][orders] {};
    legendre[0][0] = 1.0;
    for (int m = 1; m <= order; ++m)
        legendre[m][m] = (2 * m - 1) * c * legendre[m - 1][m - 1];
    for (int m = 0; m < order; ++m)
        legendre[m + 1][m] = (2 * m + 1) * x * legendre[m][m];
    for (int m = 0; m <= order; ++m)
        for (int n = m + 2; n <= order; ++n)
            legendre[n][m] = ((2 * n - 1) * x * legendre[n - 1][m] - (n + m - 1) * legendre[n - 2][m]) / (n - m);

    // cos(m azimuth) and sin(m azimuth) by angle addition.
    double cosines[orders] { 1.0 }, sines[orders] { 0.0 };
    const double cosAzimuth = std::cos(azimuth), sinAzimuth = std::sin(azimuth);
    for (int m = 1; m <= order; ++m)
    {
        cosines[m] = cosines[m - 1] * cosAzimuth - sines[m - 1] * sinAzimuth;
        sines[m] = sines[m - 1] * cosAzimuth + cosines[m - 1] * sinAzimuth;
    }

    for (int n = 0; n <= order; ++n)
    {
        const int centre = n * n + n; // ACN of degree n, order 0
        gains[centre] = (float) (sn3d[(size_t) n][0] * legendre[n][0]);
        for (int m = 1; m <= n; ++m)
        {
            const double radial = sn3d[(size_t) n][(size_t) m] * legendre[n][m];
            gains[centre + m] = (float) (radial * cosines[m]);
            gains[centre - m] = (float) (radial * sines[m]);
        }
    }
}

} // namespace orvane
