#pragma once

#include <cmath>

namespace orvane
{

// Degrees wrapped to [0, 360).
inline double wrap360(double degrees) noexcept
{
    const double w = std::fmod(degrees, 360.0);
    return w < 0.0 ? w + 360.0 : w;
}

// Degrees wrapped to [-180, 180); +180 becomes -180.
inline double wrap180(double degrees) noexcept
{
    return wrap360(degrees + 180.0) - 180.0;
}

// The fractional part, in [0, 1) also for negative values.
inline double frac(double x) noexcept
{
    const double f = std::fmod(x, 1.0);
    return f < 0.0 ? f + 1.0 : f;
}

} // namespace orvane
