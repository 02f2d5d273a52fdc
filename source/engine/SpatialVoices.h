#pragma once

// What taps and particles share as voices panned over the speakers: a
// direction clamped the same way, the gains of the last direction panned,
// and speaker ramps that touch only the speakers a voice reaches.
#include "Angles.h"
#include "Panner.h"
#include "Realtime.h"
#include "SpeakerGainRamp.h"

#include <algorithm>

namespace orvane
{

// Speaker gains below -120 dB are silence. The panner gives a source sitting
// exactly on a speaker a neighbour gain of cos(pi / 2), about 6e-17, and a
// ramp down to 0 ends a rounding error away from it; either would keep a
// speaker in the sample loop, and in the output, for nothing.
constexpr float silentSpeakerGain = 1e-6f;

// Azimuth wrapped, the elevation offset cut at ear level and at the zenith.
inline double voiceAzimuth(double offset, double azimuth) noexcept ORVANE_NONBLOCKING
{
    return wrap180(offset + azimuth);
}

inline double voiceElevation(double offset, double elevation) noexcept ORVANE_NONBLOCKING
{
    return std::clamp(offset + elevation, 0.0, 90.0);
}

// Heads a voice's ramp for `pan` (already free of sub-silent gains) across
// numSamples samples; a speaker heading for silence that is already there
// stops exactly at 0. Only the speakers the ramp already reaches (`reached`,
// one bit per channel) or the pan reaches are touched: every other speaker's
// gain, step and target are 0 and stay so. `reached` is updated.
void aimRamp(SpeakerGainRamp ramp, unsigned& reached, const SparseGains& pan, int numSamples) noexcept ORVANE_NONBLOCKING
    ORVANE_NONBLOCKING;

inline void silenceRamp(SpeakerGainRamp ramp, unsigned& reached, int numSamples) noexcept ORVANE_NONBLOCKING
{
    aimRamp(ramp, reached, SparseGains {}, numSamples);
}

// The last direction a voice was panned to and its gains: a voice that has
// not moved since the previous block is not panned again, which matters with
// a hundred particles and short blocks.
struct PanCache
{
    double azimuth = 0.0;
    double elevation = 0.0;
    bool valid = false;
    SparseGains gains {};

    // The gains for a direction, without any sub-silent speaker.
    const SparseGains& gainsFor(const Panner& panner, double newAzimuth, double newElevation) noexcept ORVANE_NONBLOCKING
        ORVANE_NONBLOCKING;
};

// The output channels a voice's ramp actually touches this block (gain or
// step not zero). A panned voice sounds on two to four speakers, so the
// sample loop walks those rather than all twelve.
struct LiveChannels
{
    int count = 0;
    unsigned char channels[maxChannels] {};

    void collect(unsigned reached, int numActive) noexcept ORVANE_NONBLOCKING;
};

} // namespace orvane
