#pragma once

// The diffuse-field equaliser both kinds of head are designed with, the
// compiled-in ones (tools/hrtf-tables) and a listener's own (source/heads):
// the inverse of a head's power averaged over its measured directions, so
// the measuring chain's and the ear canal's colour go, within limits.

#include <vector>

namespace orvane
{

// Each ear's diffuse-field power in a designed head: the two ears together
// carry the power fed in, as the speakers' unit-power pan does, so the
// echoes keep their loudness.
constexpr double diffusePowerPerEar = 0.5;

// How far the gains may stray from their 1 to 4 kHz average: down to
// mostCutDb below it everywhere, up to mostLiftDb above it, or up to
// liftedBandMostLiftDb up to liftedBandTopHz.
struct DiffuseFieldLimits
{
    double mostCutDb = 12.0;
    double mostLiftDb = 6.0;
    double liftedBandTopHz = 0.0;
    double liftedBandMostLiftDb = 6.0;
};

// One gain per bin of the full spectrum `power` holds (its bins above the
// middle mirror those below), bringing each ear's power to
// diffusePowerPerEar.
std::vector<double> diffuseFieldGains(const std::vector<double>& power, double sampleRate,
                                      const DiffuseFieldLimits& limits = {});

} // namespace orvane
