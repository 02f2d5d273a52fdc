#pragma once

#include <algorithm>
#include <cmath>

namespace orvane
{

// Degrees wrapped to [0, 360). The angles the engine wraps are nearly always
// within one turn of the range, where adding or subtracting 360 gives
// exactly what fmod gives (the subtraction is exact there); fmod takes the rest.
inline double wrap360(double degrees) noexcept
{
    if (degrees >= 0.0)
    {
        if (degrees < 360.0)
            return degrees;
        if (degrees < 720.0)
            return degrees - 360.0;
    }
    else if (degrees >= -360.0)
    {
        // fmod leaves a value in (-360, 0) as it is, then 360 is added; -360
        // itself wraps to 0.
        return degrees > -360.0 ? degrees + 360.0 : 0.0;
    }
    const double w = std::fmod(degrees, 360.0);
    return w < 0.0 ? w + 360.0 : w;
}

// Degrees wrapped to [-180, 180); +180 becomes -180.
inline double wrap180(double degrees) noexcept
{
    return wrap360(degrees + 180.0) - 180.0;
}

// The fractional part, in [0, 1) also for negative values: x - floor(x) is
// exact, and for negative x rounds exactly as fmod(x, 1) + 1 does, except
// that a negative x too small to leave 1 rounds to 1: it is held just below,
// so that a table indexed by the fraction is never read one past its end.
// The floor goes through an integer where x allows (the library call costs
// more than the rest of a motion offset).
inline double frac(double x) noexcept
{
    if (! (std::abs(x) < 4.0e15)) // also NaN and the infinities
        return x - std::floor(x);
    double whole = static_cast<double>(static_cast<long long>(x));
    if (whole > x)
        whole -= 1.0;
    constexpr double belowOne = 0x1.fffffffffffffp-1;
    return std::min(x - whole, belowOne);
}

} // namespace orvane
