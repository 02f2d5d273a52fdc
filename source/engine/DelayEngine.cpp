#include "DelayEngine.h"

#include "Angles.h"
#include "ChunkRamps.h"
#include "FixedRead.h"
#include "Distance.h"
#include "Tempo.h"
#include "WallSnap.h"

#include <algorithm>
#include <cmath>

namespace orvane
{
namespace
{
constexpr double fallbackSampleRate = 48000.0;
// The fastest rate audio interfaces run at. A host that reports more is
// corrupt: its rate would size the delay lines at gigabytes.
constexpr double fastestSampleRate = 768000.0;
constexpr int smallestBlockSize = 16;

// Every line holds a little more than the longest settable time (5000 ms)
// plus the interpolator's look-ahead.
constexpr double lineSeconds = 5.1;
constexpr double maxTimeMs = 5000.0;

// Delay times glide slowly enough to sound like a tape change rather than a
// zipper; gains faster, so an echo switched off stops promptly without a click.
constexpr double channelDelaySeconds = 0.040;
constexpr double channelGainSeconds = 0.015;
constexpr double channelFeedbackSeconds = 0.025;
constexpr double tapDelaySeconds = 0.040;
constexpr double tapGainSeconds = 0.015;
constexpr double tapFeedbackSeconds = 0.025;
constexpr double particleDelaySeconds = 0.060;
constexpr double particleGainSeconds = 0.015;
constexpr double mixSeconds = 0.020;
constexpr double recirculationSeconds = 0.025;
constexpr double fadeSeconds = 0.025;

// Above 95 % a loop with any gain in its filters would never die away.
constexpr double maxFeedback = 0.95;
constexpr double silenceDb = -99.0;

// The tone filters stay out of the signal at their end stops, so the default
// settings leave the wet signal untouched.
constexpr double lowCutOffBelowHz = 25.0;
constexpr double highCutOffAboveHz = 19500.0;

constexpr double unmeasuredPeak = 1e-12;

// Speaker gains below -120 dB are silence. The panner gives a source sitting
// exactly on a speaker a neighbour gain of cos(pi / 2), about 6e-17, and a
// ramp down to 0 ends a rounding error away from it; either would keep a
// speaker in the sample loop, and in the output, for nothing.
constexpr float silentSpeakerGain = 1e-6f;

// Heads a voice's ramp for `pan` (already free of sub-silent gains) across
// numSamples samples; a speaker heading for silence that is already there
// stops exactly at 0. Only the speakers the ramp already reaches (`reached`,
// one bit per channel) or the pan reaches are touched: every other speaker's
// gain, step and target are 0 and stay so. `reached` is updated.
void aimRamp(SpeakerGainRamp ramp, unsigned& reached, const SparseGains& pan, int numSamples) noexcept
{
    unsigned heading = 0;
    for (int i = 0; i < pan.count; ++i)
        heading |= 1u << pan.channels[i];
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

// A particle fading out of use stops once its gain is below -120 dB.
constexpr double silentParticleGain = 1e-6;

void silenceRamp(SpeakerGainRamp ramp, unsigned& reached, int numSamples) noexcept
{
    aimRamp(ramp, reached, SparseGains {}, numSamples);
}

// A direction clamped the way every voice clamps it: azimuth wrapped, the
// elevation offset cut at ear level and at the zenith.
double voiceAzimuth(double offset, double azimuth) noexcept
{
    return wrap180(offset + azimuth);
}

double voiceElevation(double offset, double elevation) noexcept
{
    return std::clamp(offset + elevation, 0.0, 90.0);
}

// NaN and values below 0 count as 0, like everything else below the range.
double clampUnit(double x) noexcept
{
    return x > 0.0 ? (x < 1.0 ? x : 1.0) : 0.0;
}

double decibelsToGain(double db) noexcept ORVANE_NONBLOCKING
{
    return std::pow(10.0, db / 20.0);
}

// An infinite input sample (the dry path passes it on) reads as the loudest
// value a float holds, about +770 dB: an unmistakable fault on the meters,
// but a number the editor can place and print.
double peakToDb(double peak) noexcept
{
    if (peak <= unmeasuredPeak)
        return static_cast<double>(EngineDisplay::silentDb);
    return 20.0 * std::log10(std::min(peak, static_cast<double>(std::numeric_limits<float>::max())));
}

} // namespace

const SparseGains& DelayEngine::PanCache::gainsFor(const Panner& pans, double newAzimuth, double newElevation) noexcept
{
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

void DelayEngine::LiveChannels::collect(unsigned reached, int numActive) noexcept
{
    count = 0;
    const unsigned active = (1u << std::min(numActive, maxChannels)) - 1u;
    for (unsigned m = reached & active; m != 0 && count < maxChannels; m &= m - 1)
        channels[count++] = static_cast<unsigned char>(__builtin_ctz(m));
}

// ---------------------------------------------------------------- lifecycle

void DelayEngine::prepare(double newSampleRate, int newMaxBlockSize, LayoutKind newLayoutKind)
{
    sampleRate = newSampleRate > 0.0 ? std::min(newSampleRate, fastestSampleRate) : fallbackSampleRate;
    maxBlockSize = std::max(smallestBlockSize, newMaxBlockSize);
    layoutKind = newLayoutKind;
    lfeChannel = lfeIndex(layoutKind);
    prepared = true;

    for (int c = 0; c < maxChannels; ++c)
    {
        channelLines[c].prepare(sampleRate, lineSeconds);
        channelAir[c].prepare(sampleRate);
        lowCutFilters[c].prepare(sampleRate);
        highCutFilters[c].prepare(sampleRate);
        channelDelay[c].prepare(sampleRate, channelDelaySeconds);
        channelGain[c].prepare(sampleRate, channelGainSeconds);
        channelFeedback[c].prepare(sampleRate, channelFeedbackSeconds);
    }
    for (int j = 0; j < numTaps; ++j)
    {
        tapLines[j].prepare(sampleRate, lineSeconds);
        tapAir[j].prepare(sampleRate);
        tapDelay[j].prepare(sampleRate, tapDelaySeconds);
        tapGain[j].prepare(sampleRate, tapGainSeconds);
        tapFeedback[j].prepare(sampleRate, tapFeedbackSeconds);
    }
    particleLine.prepare(sampleRate, lineSeconds);
    particleLineFilter.prepare(sampleRate);
    for (int k = 0; k < maxParticles; ++k)
    {
        particleDelay[k].prepare(sampleRate, particleDelaySeconds);
        particleGain[k].prepare(sampleRate, particleGainSeconds);
    }

    fadeIncrement = static_cast<float>(1.0 / std::max(fadeSeconds * sampleRate, 1.0));
    chunkFadeStart = -1.0f;
    kernels = &voiceKernels();
    {
        // Every particle gain glides with the same coefficient.
        const double decay = 1.0 - particleGain[0].coefficient;
        double power = 1.0;
        for (auto& d : particleGainDecay)
            d = power *= decay;
    }
    for (auto& reader : readers)
        reader.snapTo(1.0);
    dryLevel.prepare(sampleRate, mixSeconds);
    wetLevel.prepare(sampleRate, mixSeconds);
    outputLevel.prepare(sampleRate, mixSeconds);
    particleRecirculation.prepare(sampleRate, recirculationSeconds);
    tapSpeakerGains.clear();
    particleSpeakerGains.clear();
    std::fill(std::begin(tapSpeakersReached), std::end(tapSpeakersReached), 0u);
    std::fill(std::begin(particleSpeakersReached), std::end(particleSpeakersReached), 0u);
    std::fill(std::begin(particleRunning), std::end(particleRunning), false);
    numRunningParticles = 0;
    for (auto& cache : tapPans)
        cache.valid = false;
    for (auto& cache : particlePans)
        cache.valid = false;

    panner.prepare(layoutKind);
    motion.prepare(sampleRate);
    cloud.generate(settings);
    snapOnNextBlock = true;
    for (int j = 0; j < numTaps; ++j)
        tapPhases[j] = voicePhase(j);
    for (int k = 0; k < maxParticles; ++k)
        particlePhases[k] = voicePhase(k);
    reset();
}

void DelayEngine::setSettings(const EngineSettings& newSettings) noexcept
{
    settings = newSettings;
    replaceNonFinite(settings);
    applyLinkAll(settings);
    cloud.update(settings);
    displayValues.dopplerFreeActive = settings.dopplerFree;
    displayValues.wallSnapActive = settings.wallSnap;
    displayValues.roomSizeMetres = settings.roomSize;
}

void DelayEngine::reset() noexcept
{
    for (auto& line : channelLines)
        line.clear();
    for (auto& line : tapLines)
        line.clear();
    particleLine.clear();
    for (auto& air : channelAir)
        air.clear();
    for (auto& air : tapAir)
        air.clear();
    particleLineFilter.clear();
    for (int c = 0; c < maxChannels; ++c)
    {
        lowCutFilters[c].clear();
        highCutFilters[c].clear();
    }
    motion.reset();
    clearPeaks();
}

// ---------------------------------------------------------------- block

void DelayEngine::process(float* const* channels, int numChannels, int numSamples) noexcept
{
    if (! prepared || channels == nullptr || numChannels <= 0 || numSamples <= 0)
        return;
    const int numActive = std::min(numChannels, maxChannels);

    blockUpdate(numSamples);
    if (snapOnNextBlock)
        snapToTargets();
    snapOnNextBlock = false;
    prepareSpatialVoices(numActive);

    // Bypass freezes the audio state (lines, smoothers, filters) so that
    // releasing it resumes exactly where it stopped; the clock, the targets and
    // the meters keep running.
    if (settings.bypass)
        measureBypassed(channels, numActive, numSamples);
    else
        processSamples(channels, numActive, numSamples);

    updateDisplay(numActive);
    motion.advance(numSamples);
}

void DelayEngine::blockUpdate(int numSamples) noexcept
{
    applyLinkAll(settings);
    panner.prepare(layoutKind);
    motion.setMotion(settings.motionType, settings.motionSpeed);
    cloud.update(settings);
    updateMixTargets();
    const int mode = std::clamp(settings.mode, 0, 2);
    updateChannelTargets(mode == 0 || snapOnNextBlock);
    updateTapTargets(numSamples, mode == 1 || snapOnNextBlock);
    updateParticleTargets(numSamples, mode == 2 || snapOnNextBlock);
    updateToneFilters();
    handOverFromDopplerFree();
}

void DelayEngine::updateMixTargets() noexcept
{
    // A linear law: at 50 % dry and wet each sit 6 dB down, so a dry signal
    // and its first echo keep their level relation.
    const double wet = settings.kill ? 0.0 : std::clamp(settings.dryWet, 0.0, 100.0) * 0.01;
    wetLevel.target = wet;
    dryLevel.target = 1.0 - wet;
    outputLevel.target = outputGainMemo(settings.outputGain, decibelsToGain);
    lfeLevel = settings.lfeBypass ? 1.0 : 0.0;
}

double DelayEngine::nominalTimeMs(double timeMs, int division, int timing) const noexcept
{
    if (settings.tempoSync)
        return divisionToMs(settings.bpm, division, timing, settings.swing);
    return std::clamp(timeMs, 0.0, maxTimeMs);
}

double DelayEngine::delaySamplesFor(double timeMs, const DelayLine& line) const noexcept
{
    // Divided rather than multiplied by 0.001 (which has no exact binary
    // form), so a time that is a whole number of samples lands on one exactly
    // and its echo is not smeared by the interpolator.
    return std::clamp(timeMs * sampleRate / 1000.0, 1.0, line.maxDelay());
}

void DelayEngine::updateChannelTargets(bool voicesRun) noexcept
{
    for (int c = 0; c < maxChannels; ++c)
    {
        const auto& ch = settings.channels[c];
        const double nominalMs = nominalTimeMs(ch.time, ch.division, ch.timing);
        // Wall snap moves where the echo lands, not how much air it crossed:
        // the air amount stays with the time the user asked for.
        const double effectiveMs =
            settings.wallSnap ? std::clamp(wallSnapTime(nominalMs, settings.roomSize, 0.0), 0.0, maxTimeMs) : nominalMs;
        const double feedback = std::clamp(ch.feedback, 0.0, maxFeedback);

        // The air filters follow in every mode: disengaging one clears its
        // memory, which must not wait for the mode to come back.
        channelAir[c].configure(airAmountOf(nominalMs / maxTimeMs, feedback, settings.airAmount));
        if (! voicesRun)
            continue;
        channelDelay[c].target = delaySamplesFor(effectiveMs, channelLines[c]);
        channelGain[c].target =
            ch.active && ch.gain > silenceDb ? channelGainMemo[c](ch.gain, decibelsToGain) : 0.0;
        channelFeedback[c].target = feedback;
    }
}

// The effective times run in every mode: the display shows them on the taps
// page whatever plays.
void DelayEngine::updateTapTargets(int rampLength, bool voicesRun) noexcept
{
    for (int j = 0; j < numTaps; ++j)
    {
        const auto& tap = settings.taps[j];
        const double distance = clampUnit(tap.distance);

        double timeMs = nominalTimeMs(tap.time, tap.division, tap.timing);
        // A tap snaps to the reflection paths of its own distance from the
        // wall, so taps at different distances land on different reflections.
        if (settings.wallSnap)
            timeMs = std::clamp(wallSnapTime(timeMs, settings.roomSize, wallOffsetMetres(distance)), 0.0, maxTimeMs);
        displayValues.tapTimesMs[j] = timeMs;

        // A far tap's repeats have crossed more air; the filter follows the
        // feedback setting even while the tap is off, so switching it on
        // starts with the right colour.
        tapAir[j].configure(airAmountOf(distance, std::clamp(tap.feedback, 0.0, maxFeedback), settings.airAmount));
        if (! voicesRun)
            continue;

        tapDelay[j].target = delaySamplesFor(timeMs, tapLines[j]);
        tapGain[j].target = tap.on && tap.gain > silenceDb
                                ? tapGainMemo[j](tap.gain, decibelsToGain) * tapDistanceMemo[j](distance, distanceAttenuation)
                                : 0.0;
        tapFeedback[j].target = tap.on && tap.feedback >= 0.0 ? std::min(tap.feedback, maxFeedback) : 0.0;
        tapSource[j] = clampRouting(tap.routing);

        if (! tap.on)
        {
            silenceRamp(tapSpeakerGains[j], tapSpeakersReached[j], rampLength);
            continue;
        }
        const double azimuth = voiceAzimuth(motion.azimuthOffset(tapPhases[j]), tap.azimuth);
        const double elevation = voiceElevation(motion.elevationOffset(tapPhases[j]), tap.elevation);
        aimRamp(tapSpeakerGains[j], tapSpeakersReached[j], tapPans[j].gainsFor(panner, azimuth, elevation), rampLength);
    }
}

void DelayEngine::updateParticleTargets(int rampLength, bool voicesRun) noexcept
{
    particlesInUse = std::clamp(cloud.count, 0, maxParticles);
    const double feedback = settings.particleFeedback > 0.0 ? std::min(settings.particleFeedback, maxFeedback) : 0.0;

    // The recirculated sum crosses air like a channel's repeats: the longer
    // the cloud's time and the more it recirculates, the darker each pass.
    particleLineFilter.configure(airAmountOf(settings.particleTime / maxTimeMs, feedback, settings.airAmount));
    if (! voicesRun)
        return;

    // The most the particles together can lift the line's signal during this
    // block: each gain glides monotonically from where it is now to its
    // target, so it never exceeds the larger of the two. Particles fading out
    // still feed the line, so they count too.
    double gainBound = 0.0;
    numRunningParticles = 0;
    for (int k = 0; k < maxParticles; ++k)
    {
        const bool inUse = k < particlesInUse;
        if (! inUse && ! particleRunning[k])
            continue; // stands still until the count reaches it
        const Particle& p = cloud.particles[k];
        if (inUse)
        {
            particleDelay[k].target = delaySamplesFor(p.time, particleLine);
            particleGain[k].target = p.gain > silenceDb ? cloud.linearGains[k] : 0.0;
            if (! particleRunning[k])
                startParticle(k);
        }
        else
        {
            // Past the count: fade out through the gain glide, then stop.
            particleGain[k].target = 0.0;
            if (std::abs(particleGain[k].current) < silentParticleGain)
            {
                stopParticle(k);
                continue;
            }
        }
        gainBound += std::max(std::abs(particleGain[k].current), particleGain[k].target);
        runningParticles[numRunningParticles++] = static_cast<unsigned char>(k);

        // A fading particle keeps its direction, so it fades out in place
        // at the gain glide's pace, whatever the block length.
        const double azimuth = voiceAzimuth(motion.azimuthOffset(particlePhases[k]), p.azimuth);
        const double elevation = voiceElevation(motion.elevationOffset(particlePhases[k]), p.elevation);
        aimRamp(particleSpeakerGains[k], particleSpeakersReached[k], particlePans[k].gainsFor(panner, azimuth, elevation), rampLength);
    }

    // Every particle reads the same line and their sum is fed back, so the
    // loop gain is the feedback times the summed particle gains. Dividing by
    // that sum (the cloud's steady-state rule) keeps the loop below 1 for any
    // count and gains. While gains glide after a change the sum can briefly
    // exceed its target, so the bound uses the larger of each gain's current
    // and target value, and the recirculation drops to a lower target at
    // once rather than gliding down through an unstable stretch.
    particleRecirculation.target =
        std::min(cloud.recirculationTarget(settings.particleFeedback), feedback / std::max(1.0, gainBound));
    particleRecirculation.current = std::min(particleRecirculation.current, particleRecirculation.target);
}

// A particle entering use starts silent, already reading at its own delay:
// a head gliding in from elsewhere, or a Doppler-free fade from one, would be
// heard as a zip or a burst of the dry input. It fades in through its gain
// glide and speaker ramps.
void DelayEngine::startParticle(int k) noexcept
{
    particleRunning[k] = true;
    particleGain[k].current = 0.0;
    particleDelay[k].snapToTarget();
    readers[firstParticleReader + k].snapTo(particleDelay[k].target);
    particleSpeakersReached[k] = 0;
    auto ramp = particleSpeakerGains[k];
    for (int c = 0; c < maxChannels; ++c)
        ramp.gains[c] = ramp.steps[c] = ramp.targets[c] = 0.0f;
}

// Below -120 dB a fading particle is silence: it stops reading and mixing,
// and leaves nothing behind for the next time it is used.
void DelayEngine::stopParticle(int k) noexcept
{
    particleRunning[k] = false;
    particleGain[k].current = 0.0;
    particleSpeakersReached[k] = 0;
    auto ramp = particleSpeakerGains[k];
    for (int c = 0; c < maxChannels; ++c)
        ramp.gains[c] = ramp.steps[c] = ramp.targets[c] = 0.0f;
}

void DelayEngine::updateToneFilters() noexcept
{
    lowCutEngaged = settings.lowCut > lowCutOffBelowHz;
    highCutEngaged = settings.highCut < highCutOffAboveHz;
    for (int c = 0; c < maxChannels; ++c)
    {
        lowCutFilters[c].setCutoff(settings.lowCut);
        highCutFilters[c].setCutoff(settings.highCut);
    }
}

// While Doppler-free is on, the delay smoothers stand still and the readers
// jump. When it is switched off the smoothers take over from where each
// reader is now, so the switch neither clicks nor glides from a stale value.
void DelayEngine::handOverFromDopplerFree() noexcept
{
    if (dopplerFreeInLastBlock && ! settings.dopplerFree)
    {
        for (int c = 0; c < maxChannels; ++c)
            channelDelay[c].current = readers[firstChannelReader + c].position;
        for (int j = 0; j < numTaps; ++j)
            tapDelay[j].current = readers[firstTapReader + j].position;
        for (int k = 0; k < maxParticles; ++k)
            particleDelay[k].current = readers[firstParticleReader + k].position;
    }
    dopplerFreeInLastBlock = settings.dopplerFree;
}

// The first block after prepare starts every voice at its targets: no fade-in,
// no delay glide, and no Doppler-free crossfade from the readers' starting
// position, which would play a faded copy of the input.
void DelayEngine::snapToTargets() noexcept
{
    for (int c = 0; c < maxChannels; ++c)
    {
        channelDelay[c].snapToTarget();
        channelGain[c].snapToTarget();
        channelFeedback[c].snapToTarget();
        readers[firstChannelReader + c].snapTo(channelDelay[c].target);
    }
    for (int j = 0; j < numTaps; ++j)
    {
        tapDelay[j].snapToTarget();
        tapGain[j].snapToTarget();
        tapFeedback[j].snapToTarget();
        readers[firstTapReader + j].snapTo(tapDelay[j].target);
    }
    for (int k = 0; k < maxParticles; ++k)
    {
        particleDelay[k].snapToTarget();
        particleGain[k].snapToTarget();
        readers[firstParticleReader + k].snapTo(particleDelay[k].target);
    }
    dryLevel.snapToTarget();
    wetLevel.snapToTarget();
    outputLevel.snapToTarget();
    particleRecirculation.snapToTarget();
    tapSpeakerGains.snapAll();
    particleSpeakerGains.snapAll();
}

void DelayEngine::prepareSpatialVoices(int numActive) noexcept
{
    routing.prepare(layoutKind, numActive);
    switch (std::clamp(settings.mode, 0, 2))
    {
        case 1:
            for (int j = 0; j < numTaps; ++j)
                tapLive[j].collect(tapSpeakersReached[j], numActive);
            break;
        case 2:
            for (int i = 0; i < numRunningParticles; ++i)
            {
                const int k = runningParticles[i];
                particleLive[k].collect(particleSpeakersReached[k], numActive);
            }
            break;
        default: break;
    }
}

// ---------------------------------------------------------------- samples

void DelayEngine::measureBypassed(const float* const* channels, int numActive, int numSamples) noexcept
{
    for (int c = 0; c < numActive; ++c)
    {
        double peak = inputPeak[c];
        for (int s = 0; s < numSamples; ++s)
            peak = std::max(peak, std::abs(static_cast<double>(channels[c][s])));
        inputPeak[c] = peak;
        outputPeak[c] = peak;
    }
}

void DelayEngine::processSamples(float* const* channels, int numActive, int numSamples) noexcept
{
    for (int offset = 0; offset < numSamples; offset += chunkSize)
        processChunk(channels, offset, numActive, std::min(chunkSize, numSamples - offset));
}

void DelayEngine::processChunk(float* const* channels, int offset, int numActive, int n) noexcept
{
    // Every input sample of the chunk is read before any output is written.
    for (int c = 0; c < numActive; ++c)
    {
        const float* in = channels[c] + offset;
        float* input = chunkInput[c];
        float* wet = chunkWet[c];
        for (int s = 0; s < n; ++s)
        {
            input[s] = in[s];
            wet[s] = 0.0f;
        }
    }

    switch (std::clamp(settings.mode, 0, 2))
    {
        case 0: runChannelVoices(numActive, n); break;
        case 1: runTapVoices(numActive, n); break;
        default: runParticleVoices(numActive, n); break;
    }

    runOutputStage(channels, offset, numActive, n);
}

// The delay a voice reads at throughout the chunk when it stands still (0
// when it moves): a settled smoother, or with Doppler-free a reader with no
// crossfade running or about to start. A settled voice's reader follows it.
double DelayEngine::steadyReadDelay(DopplerFreeReader& reader, const Smoother& delay) const noexcept
{
    if (settings.dopplerFree)
    {
        const bool steady = reader.fade >= 1.0f
                            && ! (std::abs(delay.target - reader.position) > DopplerFreeReader::jumpThresholdSamples);
        return steady ? reader.position : 0.0;
    }
    if (! delay.isSettled())
        return 0.0;
    const double d = flushTiny(delay.current);
    reader.snapTo(d);
    return d;
}

// The chunk's echo (chunkEcho) through the voice's air filter, times the
// feedback, plus the line's input, written into the line. The echo leaves
// before the air filter: it colours only what is fed back, so every repeat
// is darker than the one before.
void DelayEngine::feedLineFromChunk(DelayLine& line, AirFilter& air, const float* input, double feedback,
                                    int n) noexcept
{
    const float* absorbed = chunkEcho;
    if (air.isEngaged())
    {
        air.processBlock(chunkEcho, chunkAbsorbed, n);
        absorbed = chunkAbsorbed;
    }
    kernels->feedLine(absorbed, input, static_cast<float>(feedback), chunkLineFeed, n);
    line.writeBlock(chunkLineFeed, n);
}

double DelayEngine::readVoice(const DelayLine& line, DopplerFreeReader& reader, Smoother& delay) noexcept
{
    if (settings.dopplerFree)
        return reader.crossfade(line, delay.target, fadeIncrement);
    return reader.follow(line, delay.step());
}

void DelayEngine::runChannelVoices(int numActive, int n) noexcept
{
    // Each line is fed only by its own input channel. The voice reads before it
    // writes, so a delay of one sample is the shortest there is.
    for (int c = 0; c < numActive; ++c)
    {
        DelayLine& line = channelLines[c];
        DopplerFreeReader& reader = readers[firstChannelReader + c];
        Smoother& delay = channelDelay[c];
        Smoother& gainSmoother = channelGain[c];
        Smoother& feedbackSmoother = channelFeedback[c];
        AirFilter& air = channelAir[c];
        const bool airEngaged = air.isEngaged();
        const float* input = chunkInput[c];
        float* wet = chunkWet[c];
        const double steadyDelay = steadyReadDelay(reader, delay);
        if (steadyDelay > 0.0 && gainSmoother.isSettled() && feedbackSmoother.isSettled()
            && readsPrecedeWrites(steadyDelay, n))
        {
            // Nothing glides this chunk and its reads come before its writes:
            // read the chunk at once, then feed the line.
            const FixedRead read = fixedReadAt(line, line.nextWriteIndex(), steadyDelay, 1.0);
            kernels->readFixed(read.x, read.w, chunkEcho, n);
            kernels->scale(chunkEcho, static_cast<float>(flushTiny(gainSmoother.current)), wet, n);
            feedLineFromChunk(line, air, input, flushTiny(feedbackSmoother.current), n);
            continue;
        }
        for (int s = 0; s < n; ++s)
        {
            const double y = readVoice(line, reader, delay);
            const double gain = gainSmoother.step();
            const double feedback = feedbackSmoother.step();
            // The echo leaves before the air filter: it colours only what is
            // fed back, so every repeat is darker than the one before.
            wet[s] = static_cast<float>(gain * y);
            const double absorbed = airEngaged ? air.process(y) : y;
            line.write(feedback * absorbed + input[s]);
        }
    }
}

// A routing source across the chunk: the weighted sum of the input rows it
// hears, each source summed once per chunk, whichever taps share it.
const float* DelayEngine::routedSource(int source, int n) noexcept
{
    const unsigned bit = 1u << source;
    float* row = chunkSources[source];
    if ((sourcesRouted & bit) != 0)
        return row;
    sourcesRouted |= bit;
    std::fill(row, row + chunkStorage, 0.0f);
    const RoutingWeights weights = routing.weights(source);
    const float noStep = 0.0f;
    for (int c = 0; c < maxChannels; ++c)
        if (weights[c] != 0.0)
        {
            const float weight = static_cast<float>(weights[c]);
            kernels->sumAndMix(chunkInput[c], nullptr, &row, &weight, &noStep, 1, n);
        }
    return row;
}

// The ramps walk only the channels collected for the block (all of the first
// numActive a voice's gains touch), so numActive is already in those lists.
void DelayEngine::runTapVoices(int numActive, int n) noexcept
{
    (void) numActive;
    sourcesRouted = 0;

    // Every tap runs, on or not: a tap that is off still carries its routed
    // input through its line, so switching it on plays what it heard.
    for (int j = 0; j < numTaps; ++j)
    {
        DelayLine& line = tapLines[j];
        DopplerFreeReader& reader = readers[firstTapReader + j];
        Smoother& delay = tapDelay[j];
        Smoother& gainSmoother = tapGain[j];
        Smoother& feedbackSmoother = tapFeedback[j];
        AirFilter& air = tapAir[j];
        const bool airEngaged = air.isEngaged();
        const float* source = routedSource(tapSource[j], n);
        ChunkRamps ramps(tapLive[j].count, tapLive[j].channels, tapSpeakerGains.gains[j],
                         tapSpeakerGains.steps[j], chunkWet);

        const double steadyDelay = steadyReadDelay(reader, delay);
        if (steadyDelay > 0.0 && gainSmoother.isSettled() && feedbackSmoother.isSettled()
            && readsPrecedeWrites(steadyDelay, n))
        {
            // Nothing glides this chunk and its reads come before its writes:
            // read the chunk at once, feed the line, then mix the echo along
            // time with the tap's gain folded into its ramps.
            const double gain = flushTiny(gainSmoother.current);
            const double feedback = flushTiny(feedbackSmoother.current);
            const FixedRead read = fixedReadAt(line, line.nextWriteIndex(), steadyDelay, 1.0);
            kernels->readFixed(read.x, read.w, chunkEcho, n);
            feedLineFromChunk(line, air, source, feedback, n);
            // A silent tap adds nothing, not even 0 x a non-finite read.
            if (gain != 0.0)
                ramps.mixChunkScaled(*kernels, chunkEcho, static_cast<float>(gain), n);
            else
                ramps.advanceChunk(n);
        }
        else
        {
            for (int s = 0; s < n; ++s)
            {
                const double y = readVoice(line, reader, delay);
                const double gain = gainSmoother.step();
                const double feedback = feedbackSmoother.step();
                const double absorbed = airEngaged ? air.process(y) : y;
                line.write(feedback * absorbed + source[s]);

                // A silent tap adds nothing, not even 0 x a non-finite read.
                if (gain != 0.0)
                    ramps.mix(s, gain * y);
                else
                    ramps.advance();
            }
        }
        ramps.store();
    }
}

void DelayEngine::runOutputStage(float* const* channels, int offset, int numActive, int n) noexcept
{
    for (int s = 0; s < n; ++s)
    {
        chunkDry[s] = static_cast<float>(dryLevel.step());
        chunkWetLevel[s] = static_cast<float>(wetLevel.step());
        chunkGain[s] = static_cast<float>(outputLevel.step());
    }

    for (int c = 0; c < numActive; ++c)
    {
        const float* input = chunkInput[c];
        float* out = channels[c] + offset;
        if (c == lfeChannel)
        {
            // The LFE carries the dry input at full level or nothing; its echo
            // is discarded, since low-frequency effects are not meant to repeat.
            double inPeak = inputPeak[c];
            double outPeak = outputPeak[c];
            for (int s = 0; s < n; ++s)
            {
                const double x = input[s];
                const double output = x * lfeLevel * chunkGain[s];
                inPeak = std::max(inPeak, std::abs(x));
                outPeak = std::max(outPeak, std::abs(output));
                out[s] = static_cast<float>(output);
            }
            inputPeak[c] = inPeak;
            outputPeak[c] = outPeak;
            continue;
        }
        float* wetSum = chunkWet[c];
        if (lowCutEngaged)
            for (int s = 0; s < n; ++s)
                wetSum[s] = static_cast<float>(lowCutFilters[c].highPass(wetSum[s]));
        if (highCutEngaged)
            for (int s = 0; s < n; ++s)
                wetSum[s] = static_cast<float>(highCutFilters[c].lowPass(wetSum[s]));
        float peaks[3] { static_cast<float>(wetPeak[c]), static_cast<float>(inputPeak[c]),
                         static_cast<float>(outputPeak[c]) };
        kernels->mixOutput(input, wetSum, chunkDry, chunkWetLevel, chunkGain, out, peaks, n);
        wetPeak[c] = peaks[0];
        inputPeak[c] = peaks[1];
        outputPeak[c] = peaks[2];
    }
}

// ---------------------------------------------------------------- end of block

void DelayEngine::updateDisplay(int numActive) noexcept
{
    auto& d = displayValues;
    double loudestWet = 0.0;
    double summedWet = 0.0;
    for (int c = 0; c < maxChannels; ++c)
    {
        d.inputPeakDb[c] = static_cast<float>(peakToDb(inputPeak[c]));
        d.outputPeakDb[c] = static_cast<float>(peakToDb(outputPeak[c]));
        d.wetPeakDb[c] = static_cast<float>(peakToDb(wetPeak[c]));
        loudestWet = std::max(loudestWet, wetPeak[c]);
        if (c < numActive)
            summedWet += wetPeak[c];
    }
    for (int c = 0; c < maxChannels; ++c)
        d.wetShare[c] = loudestWet > 1e-9 ? static_cast<float>(wetPeak[c] * 100.0 / loudestWet) : 0.0f;
    d.totalWetDb = static_cast<float>(peakToDb(summedWet));

    d.wetPercent = static_cast<float>(std::clamp(settings.dryWet, 0.0, 100.0));
    // Taps that are on count in every mode: the editor shows them on the
    // taps page even while another mode plays.
    d.activeTaps = static_cast<int>(std::count_if(std::begin(settings.taps), std::end(settings.taps),
                                                  [](const TapSettings& tap) { return tap.on; }));
    d.activeParticles = std::clamp(cloud.count, 0, maxParticles);
    d.sampleRate = sampleRate;
    d.layoutKind = layoutKind;
    d.mode = settings.mode;
    d.motionType = settings.motionType;
    d.wetKillActive = settings.kill;
    d.bypassActive = settings.bypass;
    updateVoiceDisplay();

    clearPeaks();
}

void DelayEngine::clearPeaks() noexcept
{
    std::fill(std::begin(wetPeak), std::end(wetPeak), 0.0);
    std::fill(std::begin(inputPeak), std::end(inputPeak), 0.0);
    std::fill(std::begin(outputPeak), std::end(outputPeak), 0.0);
}

} // namespace orvane
