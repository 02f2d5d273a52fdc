/*
 * Limits each voice's work to the speakers it reaches. PanCache supplies the gains of a direction,
 * aimRamp turns them into per-sample steps and updates the reached mask, and LiveChannels lists
 * that mask's channels, so it has to be collected after aiming.
 */
#include "SpatialVoices.h"

#include <cmath>

namespace orvane
{

void aimRamp(SpeakerGainRamp ramp, unsigned& reached, const SparseGains& pan, int numSamples) noexcept
{
    unsigned heading = 0;
    for (int i = 0; i < pan.count; ++i)
        heading |= 1u << pan.channels[i];
    // With reached 0101 and heading 0110 only channel 0 is sent to silence. m &= m - 1 clears the
    // lowest set bit.
    for (unsigned m = reached & ~heading; m != 0; m &= m - 1)
        ramp.targets[__builtin_ctz(m)] = 0.0f;
    for (int i = 0; i < pan.count; ++i)
        ramp.targets[pan.channels[i]] = pan.gains[i];

    const float length = static_cast<float>(std::max(numSamples, 1));
    unsigned live = 0;
    for (unsigned m = reached | heading; m != 0; m &= m - 1)
    {
        const int k = __builtin_ctz(m);
        ramp.steps[k] = (ramp.targets[k] - ramp.gains[k]) / length;
        // A speaker still fading out keeps its bit; a later call finds the residue here and drops
        // it.
        if (ramp.targets[k] == 0.0f && std::abs(ramp.gains[k]) < silentSpeakerGain)
        {
            ramp.gains[k] = 0.0f;
            ramp.steps[k] = 0.0f;
        }
        if (ramp.gains[k] != 0.0f || ramp.steps[k] != 0.0f)
            live |= 1u << k;
    }
    reached = live;
}

const SparseGains& PanCache::gainsFor(const Panner& pans, double newAzimuth, double newElevation) noexcept
{
    // The panner is not part of the key: after a layout change, valid must be cleared.
    if (valid && newAzimuth == azimuth && newElevation == elevation)
        return gains;
    const SparseGains all = pans.panSparse(newAzimuth, newElevation);
    gains.count = 0;
    for (int i = 0; i < all.count; ++i)
        if (std::abs(all.gains[i]) >= silentSpeakerGain)
        {
            gains.channels[gains.count] = all.channels[i];
            gains.gains[gains.count++] = all.gains[i];
        }
    azimuth = newAzimuth;
    elevation = newElevation;
    valid = true;
    return gains;
}

void LiveChannels::collect(unsigned reached, int numActive) noexcept
{
    count = 0;
    // The clamp bounds the shift; numActive 2 gives mask 11.
    const unsigned active = (1u << std::min(numActive, maxChannels)) - 1u;
    for (unsigned m = reached & active; m != 0 && count < maxChannels; m &= m - 1)
        channels[count++] = static_cast<unsigned char>(__builtin_ctz(m));
}

} // namespace orvane
