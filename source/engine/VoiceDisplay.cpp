// The voices' directions and gains for the editor's top view, taken from what
// the block just panned: no direction is computed twice.
#include "DelayEngine.h"

#include <algorithm>

namespace orvane
{

void DelayEngine::updateVoiceDisplay() noexcept ORVANE_NONBLOCKING
{
    auto& d = displayValues;
    const int mode = std::clamp(settings.mode, 0, 2);

    // Voices of a mode that does not play keep stale pans, so only the
    // playing mode's are handed on.
    for (int j = 0; j < numTaps; ++j)
    {
        const auto& pan = tapPans[j];
        d.tapOn[j] = mode == 1 && settings.taps[j].on && pan.valid;
        d.tapAzimuth[j] = static_cast<float>(pan.azimuth);
        d.tapElevation[j] = static_cast<float>(pan.elevation);
        d.tapGain[j] = static_cast<float>(tapGain[j].current);
    }

    d.particlesShown = mode == 2 ? particlesInUse : 0;
    for (int k = 0; k < d.particlesShown; ++k)
    {
        d.particleAzimuth[k] = static_cast<float>(particlePans[k].azimuth);
        d.particleElevation[k] = static_cast<float>(particlePans[k].elevation);
        d.particleGain[k] = static_cast<float>(particleGain[k].current);
    }
}

} // namespace orvane
