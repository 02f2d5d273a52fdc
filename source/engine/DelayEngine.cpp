#include "DelayEngine.h"

#include "Tempo.h"
#include "WallSnap.h"

#include <algorithm>
#include <cmath>

namespace orvane
{
namespace
{
constexpr double fallbackSampleRate = 48000.0;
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

double decibelsToGain(double db) noexcept
{
    return std::pow(10.0, db / 20.0);
}

double peakToDb(double peak) noexcept
{
    return peak > unmeasuredPeak ? 20.0 * std::log10(peak) : static_cast<double>(EngineDisplay::silentDb);
}
} // namespace

// ---------------------------------------------------------------- lifecycle

void DelayEngine::prepare(double newSampleRate, int newMaxBlockSize, LayoutKind newLayoutKind)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : fallbackSampleRate;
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
    for (auto& reader : readers)
        reader.snapTo(1.0);
    dryLevel.prepare(sampleRate, mixSeconds);
    wetLevel.prepare(sampleRate, mixSeconds);
    outputLevel.prepare(sampleRate, mixSeconds);
    particleRecirculation.prepare(sampleRate, recirculationSeconds);

    motion.prepare(sampleRate);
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
    applyLinkAll(settings);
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
    motion.time = 0.0;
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
    motion.setMotion(settings.motionType, settings.motionSpeed);
    updateMixTargets();
    updateChannelTargets();
    updateTapTargets(numSamples);
    updateParticleTargets(numSamples);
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
    outputLevel.target = decibelsToGain(settings.outputGain);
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

void DelayEngine::updateChannelTargets() noexcept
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

        channelDelay[c].target = delaySamplesFor(effectiveMs, channelLines[c]);
        channelGain[c].target = ch.active && ch.gain > silenceDb ? decibelsToGain(ch.gain) : 0.0;
        channelFeedback[c].target = feedback;
        channelAir[c].configure(airAmountOf(nominalMs / maxTimeMs, feedback, settings.airAmount));
    }
}

void DelayEngine::updateTapTargets(int rampLength) noexcept
{
    // Taps mode: per tap the delay, gain (with distance attenuation) and
    // feedback targets, the air filter, the effective time for the display,
    // and the speaker gain ramp over `rampLength` samples.
    (void) rampLength;
}

void DelayEngine::updateParticleTargets(int rampLength) noexcept
{
    // Particles mode: per live particle the delay and gain targets and the
    // speaker gain ramp over `rampLength` samples; particles past the count
    // glide to silence.
    (void) rampLength;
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
    // The tap and particle speaker gain ramps snap here too: gains at their
    // targets, steps 0.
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
    const int mode = std::clamp(settings.mode, 0, 2);
    Frame frame;
    for (int s = 0; s < numSamples; ++s)
    {
        for (int c = 0; c < numActive; ++c)
        {
            frame.input[c] = static_cast<double>(channels[c][s]);
            frame.wet[c] = 0.0;
        }

        switch (mode)
        {
            case 0: runChannelVoices(frame, numActive); break;
            case 1: runTapVoices(frame, numActive); break;
            default: runParticleVoices(frame, numActive); break;
        }

        runOutputStage(frame, channels, s, numActive);
    }
}

double DelayEngine::readVoice(const DelayLine& line, DopplerFreeReader& reader, Smoother& delay) noexcept
{
    if (settings.dopplerFree)
        return reader.crossfade(line, delay.target, fadeIncrement);
    return reader.follow(line, delay.step());
}

void DelayEngine::runChannelVoices(Frame& frame, int numActive) noexcept
{
    // Each line is fed only by its own input channel. The voice reads before it
    // writes, so a delay of one sample is the shortest there is.
    for (int c = 0; c < numActive; ++c)
    {
        const double y = readVoice(channelLines[c], readers[firstChannelReader + c], channelDelay[c]);
        const double gain = channelGain[c].step();
        const double feedback = channelFeedback[c].step();
        // The echo leaves before the air filter: it colours only what is fed
        // back, so every repeat is darker than the one before.
        frame.wet[c] = gain * y;
        const double absorbed = channelAir[c].isEngaged() ? channelAir[c].process(y) : y;
        channelLines[c].write(feedback * absorbed + frame.input[c]);
    }
}

void DelayEngine::runTapVoices(Frame& frame, int numActive) noexcept
{
    // Taps mode: the routing sources from frame.input, then per tap a
    // Doppler-free read (readers from firstTapReader), the air filter in the
    // feedback path, the write, and the echo spread into frame.wet through the
    // tap's speaker gain ramp.
    (void) frame;
    (void) numActive;
}

void DelayEngine::runParticleVoices(Frame& frame, int numActive) noexcept
{
    // Particles mode: the "All" input sum, one Doppler-free read per live
    // particle (readers from firstParticleReader) spread into frame.wet through
    // its speaker gain ramp, and one write of the recirculated sum.
    (void) frame;
    (void) numActive;
}

void DelayEngine::runOutputStage(const Frame& frame, float* const* channels, int sample, int numActive) noexcept
{
    const double dry = dryLevel.step();
    const double wet = wetLevel.step();
    const double gain = outputLevel.step();

    for (int c = 0; c < numActive; ++c)
    {
        const double x = frame.input[c];
        double output;
        if (c == lfeChannel)
        {
            // The LFE carries the dry input at full level or nothing; its echo
            // is discarded, since low-frequency effects are not meant to repeat.
            output = x * lfeLevel * gain;
        }
        else
        {
            double v = frame.wet[c];
            if (lowCutEngaged)
                v = lowCutFilters[c].highPass(v);
            if (highCutEngaged)
                v = highCutFilters[c].lowPass(v);
            const double wetOut = v * wet;
            output = (x * dry + wetOut) * gain;
            wetPeak[c] = std::max(wetPeak[c], std::abs(wetOut));
        }
        inputPeak[c] = std::max(inputPeak[c], std::abs(x));
        outputPeak[c] = std::max(outputPeak[c], std::abs(output));
        channels[c][sample] = static_cast<float>(output);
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
    // The particle cloud's count goes to d.activeParticles once particles run.
    d.sampleRate = sampleRate;
    d.layoutKind = layoutKind;
    d.mode = settings.mode;
    d.motionType = settings.motionType;
    d.wetKillActive = settings.kill;
    d.bypassActive = settings.bypass;

    clearPeaks();
}

void DelayEngine::clearPeaks() noexcept
{
    std::fill(std::begin(wetPeak), std::end(wetPeak), 0.0);
    std::fill(std::begin(inputPeak), std::end(inputPeak), 0.0);
    std::fill(std::begin(outputPeak), std::end(outputPeak), 0.0);
}

} // namespace orvane
