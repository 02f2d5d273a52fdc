/*
 * Works out what the engine's display would read for given settings without processing audio.
 * previewDisplay repairs its own copy of the settings, fills in the plain values and tap times,
 * then sets one motion clock that the tap and particle loops both aim through. Fields it does not
 * set keep the defaults of EngineDisplay.
 */
#include "DisplayPreview.h"

#include "Angles.h"
#include "Chunk.h"
#include "Distance.h"
#include "Motion.h"
#include "ParticleCloud.h"
#include "Tempo.h"
#include "WallSnap.h"

#include <algorithm>
#include <cmath>

namespace orvane
{
namespace
{
constexpr double maxTimeMs = 5000.0;
constexpr double silenceDb = -99.0;

double unit(double x) noexcept
{
    // NaN fails the first comparison and gives 0, where std::clamp would hand it on.
    return x > 0.0 ? (x < 1.0 ? x : 1.0) : 0.0;
}

float decibelsToGain(double db) noexcept
{
    return static_cast<float>(std::pow(10.0, db / 20.0));
}
} // namespace

double effectiveTapTimeMs(const EngineSettings& settings, int tap) noexcept
{
    // An index outside the array reads the first or last tap.
    const auto& t = settings.taps[std::clamp(tap, 0, numTaps - 1)];
    double timeMs = settings.tempoSync ? divisionToMs(settings.bpm, t.division, t.timing, settings.swing)
                                       : std::clamp(t.time, 0.0, maxTimeMs);
    // The snap works on the time already chosen above, so with tempo sync on it moves the synced
    // time.
    if (settings.wallSnap)
        timeMs = std::clamp(wallSnapTime(timeMs, settings.roomSize, wallOffsetMetres(unit(t.distance))), 0.0,
                            maxTimeMs);
    return timeMs;
}

EngineDisplay previewDisplay(const EngineSettings& raw, LayoutKind layout, double sampleRate) noexcept
{
    // Non-finite numbers go first, so the link cannot spread a NaN time from channel 0.
    auto settings = raw;
    replaceNonFinite(settings);
    applyLinkAll(settings);

    EngineDisplay d;
    d.wetPercent = static_cast<float>(std::clamp(settings.dryWet, 0.0, 100.0));
    // Counts the switches in every mode, while tapOn below also needs taps mode.
    d.activeTaps = static_cast<int>(std::count_if(std::begin(settings.taps), std::end(settings.taps),
                                                  [](const TapSettings& tap) { return tap.on; }));
    d.layoutKind = layout;
    d.mode = settings.mode;
    d.motionType = settings.motionType;
    d.sampleRate = sampleRate;
    d.wetKillActive = settings.kill;
    d.bypassActive = settings.bypass;
    d.dopplerFreeActive = settings.dopplerFree;
    d.wallSnapActive = settings.wallSnap;
    d.roomSizeMetres = settings.roomSize;
    for (int j = 0; j < numTaps; ++j)
        d.tapTimesMs[j] = effectiveTapTimeMs(settings, j);

    // The voices as the first block will pan them: the motion clock at the
    // first aim, each voice at its own phase.
    MotionState motion;
    motion.prepare(sampleRate);
    motion.setMotion(settings.motionType, settings.motionSpeed);
    motion.runOn(aimInterval(sampleRate));
    // Azimuth wraps and elevation stops at its limits: 170 plus an offset of 30 becomes -160, but
    // 80 plus 20 stays at 90.
    const auto aim = [&motion](int index, double azimuth, double elevation, float& az, float& el) {
        const double phase = voicePhase(index);
        az = static_cast<float>(wrap180(motion.azimuthOffset(phase) + azimuth));
        el = static_cast<float>(std::clamp(motion.elevationOffset(phase) + elevation, 0.0, 90.0));
    };

    const int mode = std::clamp(settings.mode, 0, 2);
    for (int j = 0; j < numTaps; ++j)
    {
        const auto& tap = settings.taps[j];
        d.tapOn[j] = mode == 1 && tap.on;
        aim(j, tap.azimuth, tap.elevation, d.tapAzimuth[j], d.tapElevation[j]);
        // At -99 dB the formula would still give about 0.00001, so the floor is turned into an
        // exact 0.
        d.tapGain[j] = tap.on && tap.gain > silenceDb
                           ? decibelsToGain(tap.gain) * static_cast<float>(distanceAttenuation(unit(tap.distance)))
                           : 0.0f;
    }

    ParticleCloud cloud;
    cloud.generate(settings);
    // The display arrays hold maxParticles entries, so this bound keeps the loop below inside
    // them.
    d.activeParticles = std::clamp(cloud.count, 0, maxParticles);
    d.particlesShown = mode == 2 ? d.activeParticles : 0;
    for (int k = 0; k < d.particlesShown; ++k)
    {
        const auto& p = cloud.particles[(size_t) k];
        aim(k, p.azimuth, p.elevation, d.particleAzimuth[k], d.particleElevation[k]);
        d.particleGain[k] = p.gain > silenceDb ? static_cast<float>(cloud.linearGains[(size_t) k]) : 0.0f;
    }
    return d;
}

} // namespace orvane
