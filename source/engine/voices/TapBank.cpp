#include "TapBank.h"

#include "Distance.h"
#include "WallSnap.h"

#include <algorithm>

namespace orvane
{
namespace
{
constexpr FeedbackVoices<numTaps>::Times tapTimes { 0.040, 0.015, 0.025 };
} // namespace

void TapBank::prepare(double sampleRate)
{
    voices.prepare(sampleRate, tapTimes);
    panned.prepare();
}

void TapBank::updateTargets(const BlockContext& block) noexcept
{
    const EngineSettings& settings = block.settings;
    // The taps' times, gains, feedback and air follow from the settings
    // alone; their directions move with the motion every block.
    for (int j = 0; j < numTaps && block.settingsMoved; ++j)
    {
        const auto& tap = settings.taps[j];
        const double distance = clampUnit(tap.distance);

        double timeMs = nominalTimeMs(settings, tap.time, tap.division, tap.timing);
        // A tap snaps to the reflection paths of its own distance from the
        // wall, so taps at different distances land on different reflections.
        if (settings.wallSnap)
            timeMs = std::clamp(wallSnapTime(timeMs, settings.roomSize, wallOffsetMetres(distance)), 0.0, maxTimeMs);
        timesMs[j] = timeMs;

        // A far tap's repeats have crossed more air; the filter follows the
        // feedback setting even while the tap is off, so switching it on
        // starts with the right colour.
        voices.configureAir(j, airAmountOf(distance, std::clamp(tap.feedback, 0.0, maxFeedback), settings.airAmount));
        if (! block.voicesRun)
            continue;

        voices.delay[j].target = delaySamplesFor(block.sampleRate, timeMs, voices.lines[j]);
        voices.gain[j].target = tap.on && tap.gain > silenceDb
                                    ? gainMemo[j](tap.gain, decibelsToGain) * distanceMemo[j](distance, distanceAttenuation)
                                    : 0.0;
        voices.feedback[j].target = tap.on && tap.feedback >= 0.0 ? std::min(tap.feedback, maxFeedback) : 0.0;
        source[j] = clampRouting(tap.routing);
        panned.aims[j] = tap.on ? aimPan : aimSilence;
    }
    if (! block.voicesRun)
        return;
    // The block step moves the directions in place.
    for (int j = 0; j < numTaps; ++j)
    {
        panned.azimuth[j] = static_cast<float>(settings.taps[j].azimuth);
        panned.elevation[j] = static_cast<float>(settings.taps[j].elevation);
    }
    panned.aim(block, numTaps);
}

void TapBank::snapToTargets() noexcept
{
    voices.snapToTargets();
}

// Every tap runs, on or not: a tap that is off still carries its routed input
// through its line, so switching it on plays what it heard. The ramps walk
// only the channels collected for the block.
void TapBank::run(const ChunkIo& io, const RoutingSources& routing, ChunkSources& sources,
                  FeedbackScratch& scratch) noexcept
{
    const float* inputs[numTaps];
    for (int j = 0; j < numTaps; ++j)
        inputs[j] = sources.row(routing, io, source[j]);
    voices.run(inputs, numTaps, io, scratch, nullptr, [this, &io](int j, const float* echo) {
        const LiveChannels& live = panned.live[j];
        io.kernels.sumAndMix(echo, nullptr,
                             io.rampsOf(j, panned.ramps.gains[j], panned.ramps.steps[j], live.channels, live.count),
                             io.n);
    });
}

void TapBank::show(EngineDisplay& d, bool playing, const EngineSettings& settings) const noexcept
{
    for (int j = 0; j < numTaps; ++j)
    {
        // A mode that plays has run its voices' block step this block.
        d.tapTimesMs[j] = timesMs[j];
        d.tapOn[j] = playing && settings.taps[j].on;
        d.tapAzimuth[j] = panned.azimuth[j];
        d.tapElevation[j] = panned.elevation[j];
        d.tapGain[j] = static_cast<float>(voices.gain[j].current);
    }
}

} // namespace orvane
