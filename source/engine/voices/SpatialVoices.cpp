#include "SpatialVoices.h"

#include <algorithm>

namespace orvane
{

void aimVoices(const BlockContext& block, const SpatialKernels& kernels, const VoiceLanes& lanes,
               const unsigned char* aims, RampRows rows, int n) noexcept
{
    kernels.moveVoices(block.motion, lanes, n);
    const float length = static_cast<float>(std::max(block.rampLength, 1));
    const Panner& panner = block.panner;
    rows.activeChannels = (1u << std::clamp(block.numActive, 0, maxChannels)) - 1u;
    if (panner.pansOnRings())
        kernels.panOnRings(panner.rings, lanes, aims, rows, n, length, block.snap);
    else
        kernels.panDirectional(panner.directional, lanes, aims, rows, n, length, block.snap);
}

void LiveChannels::collect(unsigned reached, int numActive) noexcept
{
    list(reached & ((1u << std::min(numActive, maxChannels)) - 1u));
}

} // namespace orvane
