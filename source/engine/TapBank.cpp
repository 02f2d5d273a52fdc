#include "TapBank.h"

#include "ChunkRamps.h"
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
    speakerGains.clear();
    std::fill(std::begin(speakersReached), std::end(speakersReached), 0u);
    for (auto& cache : pans)
        cache.valid = false;
    for (int j = 0; j < numTaps; ++j)
        phases[j] = voicePhase(j);
}

void TapBank::updateTargets(const BlockContext& block) noexcept
{
    const EngineSettings& settings = block.settings;
    for (int j = 0; j < numTaps; ++j)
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

        if (! tap.on)
        {
            silenceRamp(speakerGains[j], speakersReached[j], block.rampLength);
            continue;
        }
        const double azimuth = voiceAzimuth(block.motion.azimuthOffset(phases[j]), tap.azimuth);
        const double elevation = voiceElevation(block.motion.elevationOffset(phases[j]), tap.elevation);
        aimRamp(speakerGains[j], speakersReached[j], pans[j].gainsFor(block.panner, azimuth, elevation),
                block.rampLength);
    }
}

void TapBank::snapToTargets() noexcept
{
    voices.snapToTargets();
    speakerGains.snapAll();
}

void TapBank::collectLiveChannels(int numActive) noexcept
{
    for (int j = 0; j < numTaps; ++j)
        live[j].collect(speakersReached[j], numActive);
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
    voices.run(inputs, numTaps, io, scratch, [this, &io](int j, const float* echo) {
        ChunkRamps ramps(live[j].count, live[j].channels, speakerGains.gains[j], speakerGains.steps[j], io.wet);
        ramps.mixChunk(io.kernels, echo, nullptr, io.n);
        ramps.store();
    });
}

void TapBank::show(EngineDisplay& d, bool playing, const EngineSettings& settings) const noexcept
{
    for (int j = 0; j < numTaps; ++j)
    {
        const auto& pan = pans[j];
        d.tapTimesMs[j] = timesMs[j];
        d.tapOn[j] = playing && settings.taps[j].on && pan.valid;
        d.tapAzimuth[j] = static_cast<float>(pan.azimuth);
        d.tapElevation[j] = static_cast<float>(pan.elevation);
        d.tapGain[j] = static_cast<float>(voices.gain[j].current);
    }
}

} // namespace orvane
