/*
 * Expresses a wanted direction as measured ones with weights. blendFor tries three ways in turn: a
 * measurement practically on the spot, interpolation within and between rings of equal elevation,
 * and, when a part of that lies too far off, the nearest measurements. No state is kept, so the
 * rings are grouped afresh on each call that needs them. The head must have at least one
 * direction, which designHead makes sure of through headFault.
 */
#include "DirectionBlend.h"

#include "HeadChecks.h"
#include "VirtualSpeakers.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace orvane::heads
{
namespace
{
constexpr double onDirectionDegrees = 0.01;

// Clockwise from straight ahead, 0 to 360.
double clockwise(double azimuth)
{
    const double a = std::fmod(azimuth, 360.0);
    return a < 0.0 ? a + 360.0 : a;
}

// Directions by elevation, to a hundredth of a degree; each ring's by azimuth.
using Rings = std::map<long, std::vector<int>>;

// The map keeps the rings in order of elevation, which the search in fromRings needs. Elevations
// of 29.998 and 30.001 both round to key 3000 and share a ring.
Rings ringsOf(const MeasuredHead& head)
{
    Rings rings;
    for (int d = 0; d < head.directionCount(); ++d)
        rings[std::lround(head.directions[static_cast<std::size_t>(d)].elevation / onDirectionDegrees)].push_back(d);
    for (auto& [key, ring] : rings)
        std::sort(ring.begin(), ring.end(), [&head](int a, int b) {
            return clockwise(head.directions[static_cast<std::size_t>(a)].azimuth)
                   < clockwise(head.directions[static_cast<std::size_t>(b)].azimuth);
        });
    return rings;
}

// Splits the weight between the two azimuths around the target. In a ring at 30, 90 and 330, a
// target of 10 leaves below at 330 and makes above 30; the target lies 40 along a span of 60, so
// 330 gets a third and 30 two thirds.
void addFromRing(const MeasuredHead& head, const std::vector<int>& ring, double azimuth, double weight,
                 std::vector<BlendPart>& into)
{
    const double target = clockwise(azimuth);
    const auto azimuthOf = [&head](int d) { return clockwise(head.directions[static_cast<std::size_t>(d)].azimuth); };
    // The last direction at or before the target, wrapping round.
    std::size_t below = ring.size() - 1;
    for (std::size_t i = 0; i < ring.size(); ++i)
        if (azimuthOf(ring[i]) <= target)
            below = i;
    // In a ring of one direction, above equals below and the span is 0, so t is 0 and that
    // direction takes the whole weight once.
    const std::size_t above = (below + 1) % ring.size();
    const double span = std::fmod(azimuthOf(ring[above]) - azimuthOf(ring[below]) + 360.0, 360.0);
    const double t = span > 0.0 ? std::fmod(target - azimuthOf(ring[below]) + 360.0, 360.0) / span : 0.0;
    into.push_back({ ring[below], weight * (1.0 - t) });
    if (above != below)
        into.push_back({ ring[above], weight * t });
}

// Between rings at 0 and 30 degrees, an elevation of 10 gives t = 1000 / 3000, so the lower ring
// gets two thirds. Beyond the highest or lowest ring, that ring alone is used.
std::vector<BlendPart> fromRings(const MeasuredHead& head, double azimuth, double elevation)
{
    const auto rings = ringsOf(head);
    const long key = std::lround(elevation / onDirectionDegrees);
    auto upper = rings.lower_bound(key); // the ring at or above
    std::vector<BlendPart> parts;
    if (upper != rings.end() && upper->first == key)
        addFromRing(head, upper->second, azimuth, 1.0, parts);
    else if (upper == rings.begin())
        addFromRing(head, upper->second, azimuth, 1.0, parts);
    else if (upper == rings.end())
        addFromRing(head, std::prev(upper)->second, azimuth, 1.0, parts);
    else
    {
        const auto lower = std::prev(upper);
        const double t = static_cast<double>(key - lower->first) / static_cast<double>(upper->first - lower->first);
        addFromRing(head, lower->second, azimuth, 1.0 - t, parts);
        addFromRing(head, upper->second, azimuth, t, parts);
    }
    return parts;
}

std::vector<BlendPart> fromNearest(const MeasuredHead& head, double azimuth, double elevation)
{
    std::vector<std::pair<double, int>> byAngle;
    for (int d = 0; d < head.directionCount(); ++d)
    {
        const auto& dir = head.directions[static_cast<std::size_t>(d)];
        byAngle.emplace_back(angleBetween(azimuth, elevation, dir.azimuth, dir.elevation), d);
    }
    const auto count = std::min<std::size_t>(3, byAngle.size());
    std::partial_sort(byAngle.begin(), byAngle.begin() + static_cast<long>(count), byAngle.end());
    std::vector<BlendPart> parts;
    double sum = 0.0;
    for (std::size_t i = 0; i < count; ++i)
    {
        // The angle is not 0 here, because blendFor has already returned for a direction that
        // close. Angles of 10, 20 and 20 degrees end up as weights of 2/3, 1/6 and 1/6.
        const double w = 1.0 / (byAngle[i].first * byAngle[i].first);
        parts.push_back({ byAngle[i].second, w });
        sum += w;
    }
    for (auto& p : parts)
        p.weight /= sum;
    return parts;
}

bool reachesTooFar(const MeasuredHead& head, const std::vector<BlendPart>& parts, double azimuth, double elevation)
{
    return std::any_of(parts.begin(), parts.end(), [&](const BlendPart& p) {
        const auto& dir = head.directions[static_cast<std::size_t>(p.direction)];
        // A target exactly on a measured azimuth still lists the next one round with weight 0;
        // such a part must not force the fallback.
        return p.weight > 0.0 && angleBetween(azimuth, elevation, dir.azimuth, dir.elevation) > coverageLimitDegrees;
    });
}
} // namespace

std::vector<BlendPart> blendFor(const MeasuredHead& head, double azimuth, double elevation)
{
    for (int d = 0; d < head.directionCount(); ++d)
    {
        const auto& dir = head.directions[static_cast<std::size_t>(d)];
        if (angleBetween(azimuth, elevation, dir.azimuth, dir.elevation) < onDirectionDegrees)
            return { { d, 1.0 } };
    }
    auto parts = fromRings(head, azimuth, elevation);
    if (reachesTooFar(head, parts, azimuth, elevation))
        parts = fromNearest(head, azimuth, elevation);
    return parts;
}

} // namespace orvane::heads
