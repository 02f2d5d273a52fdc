#pragma once

#include <cmath>
#include <limits>

namespace orvane
{

// Decaying feedback loops and filter states would otherwise crawl down into
// denormal floats, which cost some CPUs a hundred times the normal time per
// operation. Anything this small is far below the 24-bit noise floor.
constexpr double tinyValue = 1e-24;

inline double flushTiny(double value) noexcept
{
    return std::abs(value) < tinyValue ? 0.0 : value;
}

// For values that are kept from one sample to the next (line samples, filter
// states): flushTiny, and 0 in place of NaN, the infinities and anything
// larger than `largest`. One NaN or infinite input sample would otherwise stay
// in a feedback loop for good; written as 0, it leaves one sample of silence
// and the loop recovers by itself. Both comparisons fail for NaN.
inline double flushTinyAndNonFinite(double value, double largest = std::numeric_limits<double>::max()) noexcept
{
    const double magnitude = std::abs(value);
    return magnitude >= tinyValue && magnitude <= largest ? value : 0.0;
}

} // namespace orvane
