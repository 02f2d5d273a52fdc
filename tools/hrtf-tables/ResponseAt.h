#pragma once

#include "MhrFile.h"

#include <vector>

namespace orvane::hrtftables
{

constexpr int leftEar = 0;
constexpr int rightEar = 1;

struct EarResponse
{
    std::vector<double> taps;
    double delay = 0.0; // samples
};

// One ear's response to a source at `azimuth` degrees (negative to the left)
// and `elevation`, between measured directions: linear between the two
// nearest measured azimuths on each of the two nearest elevation rings, then
// linear between the rings; taps and delay alike. Minimum-phase responses
// have their energy at the start and no delay of their own, so neighbouring
// ones mix without the comb filtering that mixing measured (delayed)
// responses would give.
EarResponse responseAt(const MhrFile& set, double azimuth, double elevation, int ear);

} // namespace orvane::hrtftables
