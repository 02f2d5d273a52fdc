#pragma once

#include "Realtime.h"

namespace orvane
{

constexpr double speedOfSoundMetresPerSecond = 343.0;

// Snaps a delay time (ms) to the nearer of two wall-reflection times in a
// room whose size (3..40 m) is the distance to the wall: the path to the wall
// shortened and lengthened by `offset` metres (0..room / 2). A tie gives the
// shorter path. With offset 0 both paths are room / 343 s.
double wallSnapTime(double timeMs, double roomSize, double offset) noexcept ORVANE_NONBLOCKING;

} // namespace orvane
