#include "ParticleBank.h"

#include <algorithm>
#include <cmath>

namespace orvane
{
namespace
{
constexpr double particleDelaySeconds = 0.060;
constexpr double particleGainSeconds = 0.015;
constexpr double recirculationSeconds = 0.025;
constexpr double fadeSeconds = 0.025;
// A particle fading out of use stops once its gain is below -120 dB.
constexpr double silentParticleGain = 1e-6;
} // namespace

void ParticleBank::prepare(double sampleRate)
{
    line.prepare(sampleRate, lineSeconds);
    settledReads.forgetAll();
    lineFilter.prepare(sampleRate);
    for (int k = 0; k < maxParticles; ++k)
    {
        delay[k].prepare(sampleRate, particleDelaySeconds);
        gain[k].prepare(sampleRate, particleGainSeconds);
        readers[k].snapTo(1.0);
    }
    recirculation.prepare(sampleRate, recirculationSeconds);
    fadeIncrement = static_cast<float>(1.0 / std::max(fadeSeconds * sampleRate, 1.0));
    chunkFadeStart = -1.0f;
    // Every particle gain glides with the same coefficient.
    const double decay = 1.0 - gain[0].coefficient;
    double power = 1.0;
    for (auto& d : gainDecay)
        d = power *= decay;

    panned.prepare();
    std::fill(std::begin(running), std::end(running), false);
    numRunning = 0;
}

void ParticleBank::reset() noexcept
{
    line.clear();
    lineFilter.clear();
}

void ParticleBank::updateTargets(const BlockContext& block, const ParticleCloud& cloud) noexcept
{
    const EngineSettings& settings = block.settings;
    particlesInUse = std::clamp(cloud.count, 0, maxParticles);
    const double feedback = settings.particleFeedback > 0.0 ? std::min(settings.particleFeedback, maxFeedback) : 0.0;

    // The recirculated sum crosses air like a channel's repeats: the longer
    // the cloud's time and the more it recirculates, the darker each pass.
    if (block.settingsMoved)
        lineFilter.configure(airAmountOf(settings.particleTime / maxTimeMs, feedback, settings.airAmount));
    if (! block.voicesRun)
        return;

    // The most the particles together can lift the line's signal during this
    // block: each gain glides monotonically from where it is now to its
    // target, so it never exceeds the larger of the two. Particles fading out
    // still feed the line, so they count too.
    double gainBound = 0.0;
    numRunning = 0;
    for (int k = 0; k < maxParticles; ++k)
    {
        const bool inUse = k < particlesInUse;
        panned.aims[k] = aimNone;
        if (! inUse && ! running[k])
            continue; // stands still until the count reaches it
        const Particle& p = cloud.particles[k];
        if (inUse)
        {
            delay[k].target = delaySamplesFor(block.sampleRate, p.time, line);
            gain[k].target = p.gain > silenceDb ? cloud.linearGains[k] : 0.0;
            if (! running[k])
                startParticle(k);
        }
        else
        {
            // Past the count: fade out through the gain glide, then stop.
            gain[k].target = 0.0;
            if (std::abs(gain[k].current) < silentParticleGain)
            {
                stopParticle(k);
                continue;
            }
        }
        gainBound += std::max(std::abs(gain[k].current), gain[k].target);
        runningParticles[numRunning++] = static_cast<unsigned char>(k);

        // A fading particle keeps its direction, so it fades out in place
        // at the gain glide's pace, whatever the block length.
        panned.azimuth[k] = static_cast<float>(p.azimuth);
        panned.elevation[k] = static_cast<float>(p.elevation);
        panned.aims[k] = aimPan;
    }
    // Running particles are the ones in use and a few past them, so the
    // vectors stop after the last of them.
    panned.aim(block, numRunning > 0 ? runningParticles[numRunning - 1] + 1 : 0);

    // Every particle reads the same line and their sum is fed back, so the
    // loop gain is the feedback times the summed particle gains. Dividing by
    // that sum (the cloud's steady-state rule) keeps the loop below 1 for any
    // count and gains. While gains glide after a change the sum can briefly
    // exceed its target, so the bound uses the larger of each gain's current
    // and target value, and the recirculation drops to a lower target at
    // once rather than gliding down through an unstable stretch.
    recirculation.target =
        std::min(cloud.recirculationTarget(settings.particleFeedback), feedback / std::max(1.0, gainBound));
    recirculation.current = std::min(recirculation.current, recirculation.target);
}

// A particle entering use starts silent, already reading at its own delay:
// a head gliding in from elsewhere, or a Doppler-free fade from one, would be
// heard as a zip or a burst of the dry input. It fades in through its gain
// glide and speaker ramps.
void ParticleBank::startParticle(int k) noexcept
{
    running[k] = true;
    gain[k].current = 0.0;
    delay[k].snapToTarget();
    readers[k].snapTo(delay[k].target);
    panned.silence(k);
}

// Below -120 dB a fading particle is silence: it stops reading and mixing,
// and leaves nothing behind for the next time it is used.
void ParticleBank::stopParticle(int k) noexcept
{
    running[k] = false;
    gain[k].current = 0.0;
    panned.silence(k);
}

// The first block after prepare starts every particle at its targets: no
// fade-in, no delay glide, and no Doppler-free crossfade from the readers'
// starting position, which would play a faded copy of the input.
void ParticleBank::snapToTargets() noexcept
{
    for (int k = 0; k < maxParticles; ++k)
    {
        delay[k].snapToTarget();
        gain[k].snapToTarget();
        readers[k].snapTo(delay[k].target);
    }
    recirculation.snapToTarget();
}

void ParticleBank::handOverFromDopplerFree() noexcept
{
    for (int k = 0; k < maxParticles; ++k)
        delay[k].current = readers[k].position;
}

// The directions are those the block just panned to: none is computed twice.
void ParticleBank::show(EngineDisplay& d, bool playing) const noexcept
{
    d.particlesShown = playing ? particlesInUse : 0;
    for (int k = 0; k < d.particlesShown; ++k)
    {
        d.particleAzimuth[k] = panned.azimuth[k];
        d.particleElevation[k] = panned.elevation[k];
        d.particleGain[k] = static_cast<float>(gain[k].current);
    }
}

} // namespace orvane
