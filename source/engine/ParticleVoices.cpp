// The particle voices: up to a hundred read heads on one shared line, each
// panned over the speakers. When no particle can read what the chunk writes,
// each particle runs across the whole chunk through the vector kernels;
// otherwise the chunk runs sample by sample.
#include "ChunkRamps.h"
#include "DelayEngine.h"
#include "FixedRead.h"

#include <algorithm>
#include <cmath>

namespace orvane
{

// Whether no particle can read, during the next n samples, anything the
// chunk writes: then each particle may run across the whole chunk and the
// line be written afterwards. A gliding delay moves monotonically from its
// current value to its target; a Doppler-free reader reads its target or the
// position it fades from. The interpolator reads two samples past the
// integer position, hence the margin.
bool DelayEngine::particleReadsPrecedeChunk(int n) const noexcept
{
    const double shortestSafe = static_cast<double>(n) + 3.0;
    for (int i = 0; i < numRunningParticles; ++i)
    {
        const int k = runningParticles[i];
        const Smoother& delay = particleDelay[k];
        const DopplerFreeReader& reader = readers[firstParticleReader + k];
        const double shortest = std::min(std::min(delay.current, delay.target),
                                         std::min(reader.position, reader.previousPosition));
        if (! (shortest > shortestSafe))
            return false;
    }
    return true;
}

void DelayEngine::runParticleVoices(int numActive, int n) noexcept
{
    if (! particleReadsPrecedeChunk(n))
    {
        runParticleVoicesPerSample(numActive, n);
        return;
    }

    (void) numActive;
    sourcesRouted = 0;
    const float* lineInput = routedSource(routeAll, n);
    for (int s = 0; s < n; ++s)
        chunkRecirculation[s] = particleRecirculation.step();
    std::fill(chunkSum, chunkSum + chunkStorage, 0.0f);

    const int writeIndex = particleLine.nextWriteIndex();
    for (int i = 0; i < numRunningParticles; ++i)
    {
        const int k = runningParticles[i];
        ChunkRamps ramps(particleLive[k].count, particleLive[k].channels, particleSpeakerGains.gains[k],
                         particleSpeakerGains.steps[k], chunkWet);
        FixedRead settled;
        if (settledParticleRead(k, writeIndex, settled))
        {
            ramps.readAndMixChunk(*kernels, settled.x, settled.w, chunkEcho, chunkSum, n);
        }
        else
        {
            renderParticleEcho(k, writeIndex, n);
            ramps.mixChunk(*kernels, chunkEcho, chunkSum, n);
        }
        ramps.store();
    }

    const bool filterEngaged = particleLineFilter.isEngaged();
    for (int s = 0; s < n; ++s)
    {
        double sum = chunkSum[s];
        if (filterEngaged)
            sum = particleLineFilter.process(sum);
        particleLine.write(sum * chunkRecirculation[s] + lineInput[s]);
    }
}

// The common case: neither the delay nor the gain moves, so the echo is one
// fixed read with the gain in its weights.
bool DelayEngine::settledParticleRead(int k, int writeIndex, FixedRead& read) noexcept
{
    const Smoother& delay = particleDelay[k];
    const Smoother& gain = particleGain[k];
    if (settings.dopplerFree || ! delay.isSettled() || ! gain.isSettled())
        return false;
    const double d = flushTiny(delay.current);
    readers[firstParticleReader + k].snapTo(d);
    read = fixedReadAt(particleLine, writeIndex, d, flushTiny(gain.current));
    return true;
}

// Particle k's echo across the chunk into chunkEcho.
void DelayEngine::renderParticleEcho(int k, int writeIndex, int n) noexcept
{
    Smoother& delay = particleDelay[k];
    Smoother& gain = particleGain[k];
    if (settings.dopplerFree)
    {
        renderParticleCrossfade(k, writeIndex, n);
        applyGainGlide(gain, n);
        return;
    }
    if (! delay.isSettled())
    {
        renderParticleGlide(k, n);
        return;
    }
    // The delay stands still and the gain glides (a settled gain is
    // settledParticleRead's case).
    const double d = flushTiny(delay.current);
    readers[firstParticleReader + k].snapTo(d);
    const FixedRead read = fixedReadAt(particleLine, writeIndex, d, 1.0);
    kernels->readFixed(read.x, read.w, chunkEcho, n);
    applyGainGlide(gain, n);
}

// Doppler-free: the delay smoother stands still and the reader jumps. Its
// target is the same for the whole chunk, so a jump can only start at the
// chunk's first sample; from there both heads stand still and only the
// raised-cosine weight moves.
void DelayEngine::renderParticleCrossfade(int k, int writeIndex, int n) noexcept
{
    DopplerFreeReader& reader = readers[firstParticleReader + k];
    const double target = particleDelay[k].target;
    if (std::abs(target - reader.position) > DopplerFreeReader::jumpThresholdSamples)
    {
        reader.previousPosition = reader.position;
        reader.position = target;
        reader.fade = 0.0f;
    }
    const FixedRead current = fixedReadAt(particleLine, writeIndex, reader.position, 1.0);
    if (reader.fade >= 1.0f)
    {
        kernels->readFixed(current.x, current.w, chunkEcho, n);
        return;
    }
    const FixedRead previous = fixedReadAt(particleLine, writeIndex, reader.previousPosition, 1.0);
    kernels->readCrossfade(previous.x, previous.w, current.x, current.w, fadeWeightsFrom(reader.fade), chunkEcho, n);
    reader.fade = std::min(reader.fade + fadeIncrement * static_cast<float>(n), 1.0f);
}

// The crossfade weights of the chunk for a fade standing at `fade`: the
// weight after each sample's step, 1 once the fade is complete. Particles
// that jumped together share one fade, so the weights are computed once.
const float* DelayEngine::fadeWeightsFrom(float fade) noexcept
{
    if (fade != chunkFadeStart)
    {
        chunkFadeStart = fade;
        for (int s = 0; s < chunkSize; ++s)
        {
            const float progress = std::min(fade + fadeIncrement * static_cast<float>(s + 1), 1.0f);
            chunkFade[s] = progress < 1.0f ? static_cast<float>(DopplerFreeReader::raisedCosine(progress)) : 1.0f;
        }
    }
    return chunkFade;
}

// A gliding gain: g(s) = target + (current - target) decay^(s + 1), what
// step() returns sample after sample, applied to the chunk's echo.
void DelayEngine::applyGainGlide(Smoother& gain, int n) noexcept
{
    if (gain.isSettled())
    {
        const float g = static_cast<float>(flushTiny(gain.current));
        for (int s = 0; s < n; ++s)
            chunkEcho[s] *= g;
        return;
    }
    const double distance = gain.current - gain.target;
    for (int s = 0; s < n; ++s)
        chunkEcho[s] *= static_cast<float>(gain.target + distance * particleGainDecay[s]);
    gain.current = gain.target + distance * particleGainDecay[n - 1];
}

// A gliding delay moves the read position every sample: read sample by
// sample, as far as the chunk's writes allow (all of it, see
// particleReadsPrecedeChunk).
void DelayEngine::renderParticleGlide(int k, int n) noexcept
{
    DopplerFreeReader& reader = readers[firstParticleReader + k];
    Smoother& delay = particleDelay[k];
    Smoother& gain = particleGain[k];
    for (int s = 0; s < n; ++s)
    {
        const DelayLineAt line { particleLine, particleLine.indexAfter(s) };
        chunkEcho[s] = static_cast<float>(gain.step() * reader.follow(line, delay.step()));
    }
}

// Delays shorter than the chunk: every particle may read what this chunk has
// just written, so the particles run sample by sample.
void DelayEngine::runParticleVoicesPerSample(int numActive, int n) noexcept
{
    double frameInput[maxChannels] {};
    for (int s = 0; s < n; ++s)
    {
        for (int c = 0; c < numActive; ++c)
            frameInput[c] = chunkInput[c][s];
        const double input = routing.all(frameInput);
        const double recirculation = particleRecirculation.step();

        double sum = 0.0;
        for (int r = 0; r < numRunningParticles; ++r)
        {
            const int k = runningParticles[r];
            const double y = readVoice(particleLine, readers[firstParticleReader + k], particleDelay[k]);
            const double echo = particleGain[k].step() * y;
            sum += echo;

            const LiveChannels& live = particleLive[k];
            float* gains = particleSpeakerGains.gains[k];
            const float* steps = particleSpeakerGains.steps[k];
            for (int i = 0; i < live.count; ++i)
            {
                const int c = live.channels[i];
                gains[c] += steps[c];
                chunkWet[c][s] += static_cast<float>(static_cast<double>(gains[c]) * echo);
            }
        }

        if (particleLineFilter.isEngaged())
            sum = particleLineFilter.process(sum);
        particleLine.write(sum * recirculation + input);
    }
}

} // namespace orvane
