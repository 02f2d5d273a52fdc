#include "Distance.h"

#include <cmath>

namespace orvane
{
namespace
{
// A NaN distance counts as 0, like every other value below the range.
double clampDistance(double d) noexcept
{
    return d > 0.0 ? (d < 1.0 ? d : 1.0) : 0.0;
}
} // namespace

double distanceAttenuationDb(double distance) noexcept
{
    return std::pow(clampDistance(distance), 1.5) * -maxDistanceAttenuationDb;
}

double distanceAttenuation(double distance) noexcept
{
    return std::pow(10.0, distanceAttenuationDb(distance) / 20.0);
}

double wallOffsetMetres(double distance) noexcept
{
    return clampDistance(distance) * maxWallOffsetMetres;
}

} // namespace orvane
