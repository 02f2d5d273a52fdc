#pragma once

#include "Realtime.h"

// The gains that encode a source at one direction into an Ambisonics field:
// the real spherical harmonics of that direction, in ACN channel order with
// SN3D normalisation (AmbiX), orders 0 to 7. W, the first channel, is 1 for
// every direction, so an echo encoded here carries in W the gain it has on a
// mono track; within each order the squares of the gains sum to 1 for every
// direction, which is what SN3D means.
//
// Directions are the engine's own: azimuth in degrees, negative to the left,
// elevation positive upwards. AmbiX counts azimuth the other way round (left
// positive), so a source at the engine's -90 degrees has a positive first-order
// Y (ACN 1).

namespace orvane
{

constexpr int maxAmbisonicOrder = 7;
constexpr int ambisonicChannelsOf(int order) noexcept { return (order + 1) * (order + 1); }
constexpr int maxAmbisonicChannels = ambisonicChannelsOf(maxAmbisonicOrder);

// sqrt((2 - [m = 0]) (n - m)! / (n + m)!), the SN3D factor of degree n and
// order m (0 <= m <= n <= 7), at index 8 n + m.
const float* sn3dFactorTable() noexcept ORVANE_NONBLOCKING;

// Writes the ambisonicChannelsOf(order) gains of the direction into gains;
// order is clamped to 0..maxAmbisonicOrder. Runs per block, never per sample.
void encodeAmbisonic(int order, double azimuthDegrees, double elevationDegrees, float* gains) noexcept
    ORVANE_NONBLOCKING;

} // namespace orvane
