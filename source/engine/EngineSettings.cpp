#include "EngineSettings.h"

#include <cmath>

namespace orvane
{

void applyLinkAll(EngineSettings& settings) noexcept
{
    if (! settings.linkAll)
        return;
    for (int c = 1; c < maxChannels; ++c)
        settings.channels[c].time = settings.channels[0].time;
}

namespace
{
constexpr EngineSettings defaults {};

void keepFinite(double& value, double fallback) noexcept
{
    if (! std::isfinite(value))
        value = fallback;
}
} // namespace

void replaceNonFinite(EngineSettings& s) noexcept
{
    const EngineSettings& d = defaults;
    keepFinite(s.roomSize, d.roomSize);
    for (int c = 0; c < maxChannels; ++c)
    {
        auto& ch = s.channels[c];
        const auto& dch = d.channels[c];
        keepFinite(ch.time, dch.time);
        keepFinite(ch.gain, dch.gain);
        keepFinite(ch.feedback, dch.feedback);
    }
    for (int j = 0; j < numTaps; ++j)
    {
        auto& tap = s.taps[j];
        const auto& dtap = d.taps[j];
        keepFinite(tap.time, dtap.time);
        keepFinite(tap.gain, dtap.gain);
        keepFinite(tap.feedback, dtap.feedback);
        keepFinite(tap.azimuth, dtap.azimuth);
        keepFinite(tap.elevation, dtap.elevation);
        keepFinite(tap.distance, dtap.distance);
    }
    keepFinite(s.particleTime, d.particleTime);
    keepFinite(s.particleGain, d.particleGain);
    keepFinite(s.particleFeedback, d.particleFeedback);
    keepFinite(s.particleAzimuth, d.particleAzimuth);
    keepFinite(s.particleElevation, d.particleElevation);
    keepFinite(s.particleTimeDiv, d.particleTimeDiv);
    keepFinite(s.particleGainDiv, d.particleGainDiv);
    keepFinite(s.particlePanDiv, d.particlePanDiv);
    keepFinite(s.particleDistance, d.particleDistance);
    keepFinite(s.motionSpeed, d.motionSpeed);
    keepFinite(s.bpm, d.bpm);
    keepFinite(s.swing, d.swing);
    keepFinite(s.dryWet, d.dryWet);
    keepFinite(s.outputGain, d.outputGain);
    keepFinite(s.airAmount, d.airAmount);
    keepFinite(s.lowCut, d.lowCut);
    keepFinite(s.highCut, d.highCut);
}

} // namespace orvane
