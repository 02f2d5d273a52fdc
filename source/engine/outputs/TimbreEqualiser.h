#pragma once

// What the headphones sound like on average. An echo from between the
// virtual speakers reaches each ear through two or more of their responses
// at once, each after its own delay, so it hears their sum, combed where
// those delays differ: a head equalised speaker by speaker still colours the
// echoes as the panner spreads them. This works out the power both ears
// receive for echoes from every direction of the upper half (each direction
// weighted by the area it stands for, panned exactly as the voices pan) and
// re-equalises every response of a head by one correction, so that average
// is flat. Off the audio thread: it allocates.

#include "HrtfTables.h"
#include "OwnedResponseSet.h"

namespace orvane
{

// The set with every response re-designed (minimum phase, its own length and
// delays) so that the power both ears receive for echoes from the upper
// half, averaged, is flat in thirds of an octave from 100 Hz to 18 kHz (or
// 80 % of the set's Nyquist frequency), at the level it had on average from
// 315 Hz to 12.5 kHz. The correction is bounded, and held at its edges'
// values below and above that range.
OwnedResponseSet equaliseTimbre(const hrtf::SpeakerResponseSet& set);

} // namespace orvane
