#pragma once

#include <cmath>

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

} // namespace orvane
