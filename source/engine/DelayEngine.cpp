#include "DelayEngine.h"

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

constexpr double mixSeconds = 0.020;
// A Doppler-free crossfade between two heads of a voice.
constexpr double fadeSeconds = 0.025;

// The tone filters stay out of the signal at their end stops, so the default
// settings leave the wet signal untouched.
constexpr double lowCutOffBelowHz = 25.0;
constexpr double highCutOffAboveHz = 19500.0;

// A peak as the meters take it: in float, an infinite input sample (the dry
// path passes it on) as the loudest value a float holds, about +770 dB: an
// unmistakable fault on the meters, but a number the editor can place and
// print.
float meterPeak(double peak) noexcept
{
    return static_cast<float>(std::min(peak, static_cast<double>(std::numeric_limits<float>::max())));
}

// A level's value at every sample of the chunk; a settled level stays
// exactly where it is, so it needs no stepping.
void levelsAcrossChunk(Smoother& level, float* row, int n) noexcept
{
    if (level.isSettled())
    {
        std::fill(row, row + n, static_cast<float>(flushTiny(level.current)));
        return;
    }
    for (int s = 0; s < n; ++s)
        row[s] = static_cast<float>(level.step());
}

} // namespace

// ---------------------------------------------------------------- lifecycle

void DelayEngine::prepare(double newSampleRate, int newMaxBlockSize, LayoutKind newLayoutKind)
{
    sampleRate = newSampleRate > 0.0 ? std::min(newSampleRate, fastestSampleRate) : fallbackSampleRate;
    maxBlockSize = std::max(smallestBlockSize, newMaxBlockSize);
    layoutKind = newLayoutKind;
    lfeChannel = lfeIndex(layoutKind);
    prepared = true;

    channelBank.prepare(sampleRate);
    tapBank.prepare(sampleRate);
    particleBank.prepare(sampleRate);
    for (int c = 0; c < maxOutputChannels; ++c)
    {
        lowCutFilters[c].prepare(sampleRate);
        highCutFilters[c].prepare(sampleRate);
    }
    fadeIncrement = static_cast<float>(1.0 / std::max(fadeSeconds * sampleRate, 1.0));
    kernels = &voiceKernels();
    dryLevel.prepare(sampleRate, mixSeconds);
    wetLevel.prepare(sampleRate, mixSeconds);
    outputLevel.prepare(sampleRate, mixSeconds);
    ducker.prepare(sampleRate, layoutKind);
    freezeGlide.prepare(sampleRate);

    panner.prepare(speakerLayout(layoutKind));
    output = isAmbisonic(layoutKind) ? static_cast<VoiceOutput*>(&field)
             : layoutKind == stereo   ? static_cast<VoiceOutput*>(&headphones)
                                      : static_cast<VoiceOutput*>(&speakers);
    output->prepare(sampleRate, layoutKind);
    motion.prepare(sampleRate);
    headTurn.prepare(sampleRate);
    aimSamples = aimInterval(sampleRate);
    cloud.generate(settings);
    snapOnNextBlock = true;
    reset();
}

void DelayEngine::setSettings(const EngineSettings& newSettings) noexcept
{
    // The same settings again (a caller that hands them over every block)
    // change nothing, so the block step can skip what follows from them.
    if (anyReceived && sameSettings(newSettings, received))
        return;
    received = newSettings;
    anyReceived = true;
    settingsMoved = true;
    settings = newSettings;
    replaceNonFinite(settings);
    applyLinkAll(settings);
    cloud.update(settings);
    displayValues.dopplerFreeActive = settings.dopplerFree;
    displayValues.wallSnapActive = settings.wallSnap;
    displayValues.roomSizeMetres = settings.roomSize;
}

void DelayEngine::setHeadOrientation(const HeadOrientation& head) noexcept
{
    headTurn.setTarget(head.normalised());
}

void DelayEngine::reset() noexcept
{
    settingsMoved = true;
    channelBank.reset();
    tapBank.reset();
    particleBank.reset();
    for (int c = 0; c < maxOutputChannels; ++c)
    {
        lowCutFilters[c].clear();
        highCutFilters[c].clear();
    }
    ducker.reset();
    motion.reset();
    aimPosition = 0;
    clearPeaks();
}

// ---------------------------------------------------------------- block

void DelayEngine::process(float* const* channels, int numChannels, int numSamples) noexcept
{
    if (! prepared || channels == nullptr || numChannels <= 0 || numSamples <= 0)
        return;
    const int numActive = std::min(numChannels, output->maxTrackChannels());

    bool renderingSwitched = startBlock(numActive);
    for (int offset = 0; offset < numSamples;)
    {
        // Moving directions are aimed at the engine's own aim points, every
        // aimSamples, whatever the host's block; a block that starts between
        // two heads for the next one, as the last aim did, so blocks of any
        // length ramp the same way.
        const int toAimPoint = aimSamples - aimPosition;
        const bool moving = aimsMove();
        const int n = moving ? std::min(numSamples - offset, toAimPoint) : numSamples - offset;
        aimVoices(moving ? toAimPoint : n, numActive, renderingSwitched);
        renderingSwitched = false;
        // Bypass freezes the audio state (lines, smoothers, filters) so that
        // releasing it resumes exactly where it stopped; the clock, the
        // targets and the meters keep running.
        if (settings.bypass)
            measureBypassed(channels, offset, numActive, n);
        else
            processSamples(channels, offset, numActive, n);
        motion.runOn(n);
        headTurn.runOn(n);
        aimPosition = (aimPosition + n) % aimSamples;
        offset += n;
    }
    motion.finishBlock();
    updateDisplay(numActive);
}

int DelayEngine::playingMode() const noexcept
{
    return std::clamp(settings.mode, 0, 2);
}

// What follows from the settings for the whole block: the rendering, the
// motion's speed, the levels and the tone. True when the rendering switched.
bool DelayEngine::startBlock(int numActive) noexcept
{
    // A switch of the rendering lands on the pans at once: the wet signal is
    // silent at that moment, and the voices keep their delays and feedback.
    const bool renderingSwitched = output->follow(settings, snapOnNextBlock);
    // Playback starts with the head where the listener holds it.
    if (snapOnNextBlock)
        headTurn.snap();
    panner.prepare(output->voiceLayout());
    routing.prepare(speakerLayout(layoutKind), output->channelVoices(numActive));
    motion.setMotion(settings.motionType, settings.motionSpeed);
    if (settingsMoved || snapOnNextBlock)
    {
        updateMixTargets();
        updateToneFilters();
    }
    return renderingSwitched;
}

// A glide between two aim points is short enough to be the turn itself,
// never a shortcut across the field, so a bounce in long blocks moves as
// playback in short ones. Directions that stand still, and a bypassed block,
// are aimed once for the rest of the block; after a change of the settings
// that takes one more aim, where the ramps have arrived.
bool DelayEngine::aimsMove() const noexcept
{
    return ! settings.bypass
           && ((voicesMove() && motion.moves()) || (headTurnsEchoes() && headTurn.gliding()) || settingsMoved
               || snapOnNextBlock);
}

// Only headphones hear the head turn among the echoes: speakers and a field
// stay where the room puts them whoever listens.
bool DelayEngine::headTurnsEchoes() const noexcept
{
    return output == &headphones && headphones.isActive();
}

// The motion moves taps and particles; the channel voices stand at their
// speakers.
bool DelayEngine::voicesMove() const noexcept
{
    return playingMode() != 0;
}

// The voices' targets for the next numSamples: the banks' directions where
// the motion stands at the end of the stretch, which the speakers reach
// there (or glide to over a few blocks after a jump of the timeline), and
// what follows from settings that moved since the last aim.
void DelayEngine::aimVoices(int numSamples, int numActive, bool renderingSwitched) noexcept
{
    const bool moved = settingsMoved || snapOnNextBlock;
    const int mode = playingMode();
    const int rampLength = motion.rampLength(numSamples);
    const MotionClock clock = voicesMove() || snapOnNextBlock ? motion.laneClockAhead(numSamples) : MotionClock {};
    const AmbisonicOutput* placer = output->placer();
    // The head where this stretch ends, as the motion is aimed: the voices'
    // directions are turned by its inverse before they are panned.
    const bool turning = headTurnsEchoes() && ! headTurn.atRest();
    const DirectionTurn turn = turning ? directionTurnOf(headTurn.ahead(numSamples)) : DirectionTurn {};
    auto block = [&](int bankMode, int rows) {
        return BlockContext { settings, sampleRate, clock, panner, rampLength, mode == bankMode || snapOnNextBlock,
                             snapOnNextBlock || renderingSwitched, moved, rows, placer, turning ? &turn : nullptr };
    };
    const int panRows = output->panRows(numActive);
    channelBank.updateTargets(block(0, output->channelVoices(numActive)));
    tapBank.updateTargets(block(1, panRows));
    particleBank.updateTargets(block(2, panRows), cloud);
    if (output == &headphones)
        headphones.aimChannelVoices(mode == 0, turning ? &turn : nullptr, rampLength, snapOnNextBlock || renderingSwitched);
    handOverFromDopplerFree();
    settingsMoved = false;
    if (snapOnNextBlock)
        snapToTargets();
    snapOnNextBlock = false;
}

void DelayEngine::updateMixTargets() noexcept
{
    // A linear law: at 50 % dry and wet each sit 6 dB down, so a dry signal
    // and its first echo keep their level relation.
    const double wet = settings.kill ? 0.0 : std::clamp(settings.dryWet, 0.0, 100.0) * 0.01;
    wetLevel.target = wet;
    dryLevel.target = 1.0 - wet;
    outputLevel.target = outputGainMemo(settings.outputGain, decibelsToGain);
    lfeLevel = settings.lfeBypass ? 1.0f : 0.0f;
    ducker.configure(settings.duckThreshold, settings.duckDepth, settings.duckRecovery);
    freezeGlide.setTarget(settings.freeze);
}

void DelayEngine::updateToneFilters() noexcept
{
    lowCutEngaged = settings.lowCut > lowCutOffBelowHz;
    highCutEngaged = settings.highCut < highCutOffAboveHz;
    for (int c = 0; c < maxOutputChannels; ++c)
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
        channelBank.handOverFromDopplerFree();
        tapBank.handOverFromDopplerFree();
        particleBank.handOverFromDopplerFree();
    }
    dopplerFreeInLastBlock = settings.dopplerFree;
}

// The first block after prepare starts every voice at its targets: no fade-in,
// no delay glide, and no Doppler-free crossfade from the readers' starting
// position, which would play a faded copy of the input.
void DelayEngine::snapToTargets() noexcept
{
    channelBank.snapToTargets();
    tapBank.snapToTargets();
    particleBank.snapToTargets();
    dryLevel.snapToTarget();
    wetLevel.snapToTarget();
    outputLevel.snapToTarget();
    holdLoopsAsFreezeStarts();
    freezeGlide.snapToTarget();
}

// Every bank takes its loops as the freeze leaves 0, the playing mode's and
// the others', so a mode switched to while frozen holds its own lines.
void DelayEngine::holdLoops() noexcept
{
    channelBank.holdLoops();
    tapBank.holdLoops();
    particleBank.holdLoop();
}

// ---------------------------------------------------------------- samples

void DelayEngine::measureBypassed(const float* const* channels, int offset, int numActive, int numSamples) noexcept
{
    for (int c = 0; c < numActive; ++c)
    {
        double peak = inputPeak[c];
        for (int s = offset; s < offset + numSamples; ++s)
            peak = std::max(peak, std::abs(static_cast<double>(channels[c][s])));
        inputPeak[c] = peak;
        outputPeak[c] = peak;
    }
}

void DelayEngine::processSamples(float* const* channels, int offset, int numActive, int numSamples) noexcept
{
    const int end = offset + numSamples;
    for (int start = offset; start < end; start += chunkSize)
        processChunk(channels, start, numActive, std::min(chunkSize, end - start));
}

void DelayEngine::processChunk(float* const* channels, int offset, int numActive, int n) noexcept
{
    // Every input sample of the chunk is read before any output is written.
    for (int c = 0; c < numActive; ++c)
    {
        const float* in = channels[c] + offset;
        std::copy(in, in + n, chunkInput[c]);
    }
    holdLoopsAsFreezeStarts();
    chunkFreeze = freezeGlide.across(n);
    runVoices(numActive, n);
    runOutputStage(channels, offset, numActive, n);
}

// The output hands the voices the rows they hear and mix into, then makes
// the track's wet rows of what they mixed.
void DelayEngine::runVoices(int numActive, int n) noexcept
{
    const int mode = playingMode();
    const PlayingVoices voices { mode, mode == 1 ? tapBank.fieldVoices() : particleBank.fieldVoices() };
    const TrackRows track { chunkInput, chunkWet, numActive, n };
    const VoiceRows rows = output->startChunk(track, voices);
    ChunkIo io { rows.heard, rows.mixed, rows.channels, n, settings.dopplerFree, fadeIncrement, *kernels };
    io.ownRows = rows.ownRows;
    io.freeze = chunkFreeze;
    chunkSources.startChunk();
    switch (mode)
    {
        case 0: channelBank.run(io, feedbackScratch, lfeIndex(output->voiceLayout())); break;
        case 1: tapBank.run(io, routing, chunkSources, feedbackScratch); break;
        default: particleBank.run(io, routing, chunkSources); break;
    }
    output->finishChunk(track, voices);
}

// The wet level with the ducking's cut in it: a settled level under a
// steady cut is one value for the whole chunk.
void DelayEngine::wetLevelsAcrossChunk(int numActive, int n) noexcept
{
    if (! ducker.running())
    {
        levelsAcrossChunk(wetLevel, chunkWetLevel, n);
        return;
    }
    const DuckRamp duck = ducker.run(chunkInput, numActive, *kernels, n);
    if (duck.steady() && wetLevel.isSettled())
    {
        const float level = static_cast<float>(flushTiny(wetLevel.current)) * static_cast<float>(duck.to);
        std::fill(chunkWetLevel, chunkWetLevel + n, level);
        return;
    }
    levelsAcrossChunk(wetLevel, chunkWetLevel, n);
    duck.apply(chunkWetLevel, n);
}

void DelayEngine::runOutputStage(float* const* channels, int offset, int numActive, int n) noexcept
{
    levelsAcrossChunk(dryLevel, chunkDry, n);
    wetLevelsAcrossChunk(numActive, n);
    levelsAcrossChunk(outputLevel, chunkGain, n);

    for (int c = 0; c < numActive; ++c)
    {
        const float* input = chunkInput[c];
        float* out = channels[c] + offset;
        if (c == lfeChannel)
        {
            // The LFE carries the dry input at full level or nothing; its echo
            // is discarded, since low-frequency effects are not meant to repeat.
            float peaks[2] { static_cast<float>(inputPeak[c]), static_cast<float>(outputPeak[c]) };
            kernels->lfeOutput(input, lfeLevel, chunkGain, out, peaks, n);
            inputPeak[c] = peaks[0];
            outputPeak[c] = peaks[1];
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
    // The 37 meters of the block in decibels, in one vector pass; the echo
    // meters as the output counts them.
    const double* echoes = output->echoPeaks(wetPeak);
    constexpr int meters = 3 * maxChannels + 1;
    alignas(64) float peaks[(meters + 15) & ~15] {};
    alignas(64) float decibels[(meters + 15) & ~15];
    for (int c = 0; c < maxChannels; ++c)
    {
        peaks[c] = meterPeak(inputPeak[c]);
        peaks[maxChannels + c] = meterPeak(outputPeak[c]);
        peaks[2 * maxChannels + c] = meterPeak(echoes[c]);
        loudestWet = std::max(loudestWet, echoes[c]);
        if (c < numActive)
            summedWet += wetPeak[c];
    }
    peaks[3 * maxChannels] = meterPeak(output->totalEchoPeak(wetPeak, summedWet));
    kernels->peaksToDb(peaks, decibels, meters, EngineDisplay::silentDb);
    for (int c = 0; c < maxChannels; ++c)
    {
        d.inputPeakDb[c] = decibels[c];
        d.outputPeakDb[c] = decibels[maxChannels + c];
        d.wetPeakDb[c] = decibels[2 * maxChannels + c];
        d.wetShare[c] = loudestWet > 1e-9 ? static_cast<float>(echoes[c] * 100.0 / loudestWet) : 0.0f;
    }
    d.totalWetDb = decibels[3 * maxChannels];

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
    // Where the head is headed: at most a glide's 10 ms from where it is.
    const double* head = headTurn.targetYawPitchRoll();
    d.headYaw = static_cast<float>(head[0]);
    d.headPitch = static_cast<float>(head[1]);
    d.headRoll = static_cast<float>(head[2]);
    d.headTurnActive = headTurnsEchoes();
    d.wetKillActive = settings.kill;
    d.bypassActive = settings.bypass;
    d.duckReductionDb = ducker.reductionDb();
    d.freezeActive = settings.freeze;
    tapBank.show(d, playingMode() == 1, settings);
    particleBank.show(d, playingMode() == 2);

    clearPeaks(std::max(numActive, maxChannels));
}

// The meters of the first `channels` channels (every one by default): a
// block measures only the channels it processed.
void DelayEngine::clearPeaks(int channels) noexcept
{
    const auto count = static_cast<std::size_t>(std::clamp(channels, 0, maxOutputChannels));
    std::fill(wetPeak, wetPeak + count, 0.0);
    std::fill(inputPeak, inputPeak + count, 0.0);
    std::fill(outputPeak, outputPeak + count, 0.0);
    output->clearMeters();
}

} // namespace orvane
