#pragma once

#include "Realtime.h"

// How a tap's distance setting (0 = at the listener, 1 = farthest) turns into
// level and into the wall-reflection offset.

namespace orvane
{

// The level drop of the farthest tap; the curve (distance^1.5) keeps near
// taps close to full level and drops faster towards the far end.
constexpr double maxDistanceAttenuationDb = 12.0;

// How far a tap at distance 1 sits from the wall used by wall snap.
constexpr double maxWallOffsetMetres = 20.0;

// Attenuation in dB (0 or negative) for a distance, clamped to 0..1.
double distanceAttenuationDb(double distance) noexcept;

// The same as a linear gain factor, 1 at distance 0.
double distanceAttenuation(double distance) noexcept ORVANE_NONBLOCKING;

// The offset handed to wall snap for a tap at this distance, in metres.
double wallOffsetMetres(double distance) noexcept ORVANE_NONBLOCKING;

} // namespace orvane
