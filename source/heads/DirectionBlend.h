#pragma once

// Which measured directions a virtual speaker's response is mixed from, and
// how much of each.

#include "MeasuredHead.h"

#include <vector>

namespace orvane::heads
{

struct BlendPart
{
    int direction = 0;
    double weight = 0.0;
};

// A measured direction on the speaker (within a hundredth of a degree) alone.
// Otherwise, as for the compiled-in heads: the measured directions grouped
// into rings of equal elevation; linear between the two measured azimuths
// either side on each of the two rings either side, then linear between the
// rings. Where that would reach farther than coverageLimitDegrees (a ring of
// few directions, a grid without rings), the three nearest directions
// instead, each weighted by the inverse square of its angle. The weights sum
// to one.
std::vector<BlendPart> blendFor(const MeasuredHead& head, double azimuth, double elevation);

} // namespace orvane::heads
