#include "ResponseAt.h"

#include <algorithm>
#include <cmath>

namespace orvane::hrtftables
{
namespace
{
void addWeighted(const MhrFile& set, int index, int channel, double weight, EarResponse& into)
{
    const float* taps = set.response(index, channel);
    for (int i = 0; i < set.length; ++i)
        into.taps[static_cast<std::size_t>(i)] += weight * taps[i];
    into.delay += weight * set.delay(index, channel);
}

// Linear between the two measured azimuths either side; `clockwise` in
// degrees from straight ahead towards the right.
void addFromRing(const MhrFile& set, const MeasuredRing& ring, double clockwise, int channel, double weight,
                 EarResponse& into)
{
    const double position = std::fmod(clockwise / 360.0 + 1.0, 1.0) * ring.azimuthCount;
    const int below = static_cast<int>(std::floor(position)) % ring.azimuthCount;
    const int above = (below + 1) % ring.azimuthCount;
    const double t = position - std::floor(position);
    addWeighted(set, ring.firstResponse + below, channel, weight * (1.0 - t), into);
    addWeighted(set, ring.firstResponse + above, channel, weight * t, into);
}
} // namespace

EarResponse responseAt(const MhrFile& set, double azimuth, double elevation, int ear)
{
    // A set of one channel holds the left ear; the right ear hears a source at
    // azimuth a as the left ear hears one at -a.
    const int channel = set.channels == 2 ? ear : 0;
    const double clockwise = set.channels == 1 && ear == rightEar ? -azimuth : azimuth;

    const int rings = static_cast<int>(set.rings.size());
    const double position = std::clamp((elevation + 90.0) / 180.0, 0.0, 1.0) * (rings - 1);
    const int below = std::min(static_cast<int>(std::floor(position)), rings - 2);
    const double t = position - below;

    EarResponse r;
    r.taps.assign(static_cast<std::size_t>(set.length), 0.0);
    addFromRing(set, set.rings[static_cast<std::size_t>(below)], clockwise, channel, 1.0 - t, r);
    addFromRing(set, set.rings[static_cast<std::size_t>(below + 1)], clockwise, channel, t, r);
    return r;
}

} // namespace orvane::hrtftables
