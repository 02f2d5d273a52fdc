#pragma once

#include "MeasuredHead.h"

#include <vector>

namespace orvane::heads
{

// The diffuse-field equaliser of a measured head, one gain per bin of a
// `size`-bin spectrum: the inverse of both ears' power averaged over the
// measured directions (each weighted by its share of the sphere,
// sphereShares), so the measuring chain's and the ear canal's colour go
// (diffuseFieldGains, as for the compiled-in heads).
// Above 4 kHz it is held, as the compiled-in heads' is, within -12 dB and
// +6 dB of its 1 to 4 kHz average, so the top octave, where measured power
// falls away, is not lifted into hiss. Up to 4 kHz it may lift by up to
// 24 dB: there the average falls because the measuring loudspeaker does not
// reach down (the MIT KEMAR set is 15 dB light at 100 Hz), while the head,
// small against the wavelength, passes the sound nearly unchanged; the
// compiled-in heads were equalised once already by OpenAL Soft before their
// own equaliser and never needed that much.
std::vector<double> diffuseFieldEqualiser(const MeasuredHead& head, int size);

} // namespace orvane::heads
