/*
 * Block step for panned voices: moves them, applies any head turn, then picks the ring or
 * directional kernel to set their speaker ramps.
 */
#include "SpatialVoices.h"

#include <algorithm>

namespace orvane
{

void aimVoices(const BlockContext& block, const SpatialKernels& kernels, const VoiceLanes& lanes,
               const unsigned char* aims, RampRows rows, int n, TurnedLanes turned) noexcept
{
    // Must run first: the turn and the panning below start from the moved directions.
    kernels.moveVoices(block.motion, lanes, n);
    // The room's directions stay in the lanes (the display shows them); the
    // turned ones are only panned.
    VoiceLanes panned = lanes;
    if (block.headTurn != nullptr)
    {
        kernels.turnVoices(*block.headTurn, lanes.azimuth, lanes.elevation, turned.azimuth, turned.elevation, n);
        panned.azimuth = turned.azimuth;
        panned.elevation = turned.elevation;
    }
    const float length = static_cast<float>(std::max(block.rampLength, 1));
    const Panner& panner = block.panner;
    // One bit per active channel: 6 active give (1 << 6) - 1 = 63, and 0 give an empty mask.
    rows.activeChannels = (1u << std::clamp(block.numActive, 0, maxChannels)) - 1u;
    if (panner.pansOnRings())
        kernels.panOnRings(panner.rings, panned, aims, rows, n, length, block.snap);
    else
        kernels.panDirectional(panner.directional, panned, aims, rows, n, length, block.snap);
}

// Drops speakers at or above numActive, which must not be negative: reached 0b1010 with 2 active
// lists 0b0010.
void LiveChannels::collect(unsigned reached, int numActive) noexcept
{
    list(reached & ((1u << std::min(numActive, maxChannels)) - 1u));
}

} // namespace orvane
