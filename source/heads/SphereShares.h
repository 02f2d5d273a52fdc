#pragma once

// How much of the sphere each measured direction stands for, so that an
// average over the directions of an uneven grid (rings crowded towards the
// top, a dense front) weighs every part of the sphere alike.

#include "MeasuredHead.h"

#include <vector>

namespace orvane::heads
{

// One weight per direction, summing to one: the share of a dense, even set
// of points on the sphere (a Fibonacci lattice, eight points per direction
// and at least 4096) lying nearer to it than to any other direction. Points
// farther than coverageLimitDegrees from every direction belong to none: a
// region the set never measured (below a head's chest, say) is left out
// rather than credited to the edge of what was measured.
std::vector<double> sphereShares(const MeasuredHead& head);

} // namespace orvane::heads
