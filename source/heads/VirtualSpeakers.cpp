/*
 * Reads one speaker of the surround714 layout as a plain value, and measures the angle between two
 * directions given in degrees.
 */
#include "VirtualSpeakers.h"

#include <algorithm>
#include <cmath>

namespace orvane::heads
{
namespace
{
double radians(double degrees)
{
    return degrees * std::acos(-1.0) / 180.0;
}
} // namespace

VirtualSpeaker virtualSpeaker(int index)
{
    const auto p = speakerPosition(surround714, index);
    return { channelName(surround714, index), p.positional, p.azimuth, p.elevation };
}

double angleBetween(double azimuthA, double elevationA, double azimuthB, double elevationB)
{
    const double ea = radians(elevationA), eb = radians(elevationB);
    const double cosine = std::sin(ea) * std::sin(eb) + std::cos(ea) * std::cos(eb) * std::cos(radians(azimuthA - azimuthB));
    // Rounding can push the cosine of two equal directions just past 1, where acos gives NaN.
    return std::acos(std::clamp(cosine, -1.0, 1.0)) * 180.0 / std::acos(-1.0);
}

} // namespace orvane::heads
