#pragma once

#include "MhrFile.h"

#include <vector>

namespace orvane::hrtftables
{

// The diffuse-field equaliser of a set, one gain per bin of a `size`-bin
// spectrum (diffuseFieldGains): what makes each ear's power, averaged over
// all measured directions (weighted by the share of the sphere each one
// stands for), equal diffusePowerPerEar at every frequency. A source straight
// ahead then sounds about as bright as the signal fed in, not coloured by the
// dummy head's ear canal and the measuring chain. The gains are held within -12 dB and +6 dB
// of their 1 to 4 kHz average, so the top octave, where the measured power
// falls away, is lifted a little and not into hiss.
std::vector<double> diffuseFieldEqualiser(const MhrFile& set, int size);

// The same average power spectrum the equaliser inverts (before the limits),
// for checking a designed set against its target.
std::vector<double> diffuseFieldPower(const MhrFile& set, int size);

} // namespace orvane::hrtftables
