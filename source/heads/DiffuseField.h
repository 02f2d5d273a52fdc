#pragma once

#include "MeasuredHead.h"

#include <vector>

namespace orvane::heads
{

// Each ear's diffuse-field power in a designed head, as in the compiled-in
// ones: the two ears together carry the power fed in, as the speakers'
// unit-power pan does, so the echoes keep their loudness.
constexpr double powerPerEar = 0.5;

// The diffuse-field equaliser of a measured head, one gain per bin of a
// `size`-bin spectrum, by the compiled-in heads' rule: the inverse of both
// ears' power averaged over the measured directions (each weighted by its
// share of the sphere, sphereShares), held within -12 dB and +6 dB of its
// 1 to 4 kHz average, so the measuring chain's and the ear canal's colour
// go but the top octave, where measured power falls away, is not lifted
// into hiss.
std::vector<double> diffuseFieldEqualiser(const MeasuredHead& head, int size);

} // namespace orvane::heads
