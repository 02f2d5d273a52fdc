// The particle voices: up to a hundred read heads on one shared line, each
// panned over the speakers. When no particle can read what the chunk writes,
// each particle runs across the whole chunk through the vector kernels;
// otherwise the chunk runs sample by sample.
#include "ParticleBank.h"

#include "FixedRead.h"
#include "VoiceReads.h"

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
bool ParticleBank::readsPrecedeChunk(int n) const noexcept
{
    for (int i = 0; i < numRunning; ++i)
    {
        const int k = runningParticles[i];
        if (! movingReadsPrecedeWrites(delay[k], readers[k], n))
            return false;
    }
    return true;
}

void ParticleBank::run(const ChunkIo& io, const RoutingSources& routing, ChunkSources& sources) noexcept
{
    const int n = io.n;
    if (! readsPrecedeChunk(n))
    {
        for (int i = 0; i < numRunning; ++i)
            io.clearOwnRow(runningParticles[i]);
        runPerSample(io, routing);
        return;
    }

    const float* lineInput = sources.row(routing, io, routeAll);
    for (int s = 0; s < n; ++s)
        chunkRecirculation[s] = recirculation.step();
    std::fill(chunkSum, chunkSum + chunkStorage, 0.0f);

    const int writeIndex = line.nextWriteIndex();
    if (io.ownRows != nullptr)
        mixIntoOwnRows(io, writeIndex);
    else
        for (int i = 0; i < numRunning; ++i)
        {
            const int k = runningParticles[i];
            const VoiceRamps ramps =
                io.ramps(panned.ramps.gains[k], panned.ramps.steps[k], panned.live[k].channels, panned.live[k].count);
            SettledRead settled {};
            if (settledRead(k, writeIndex, settled, io.dopplerFree))
                io.kernels.readSumAndMix(settled.x, settled.w, chunkEcho, chunkSum, ramps, n);
            else
                renderAndMix(k, writeIndex, io, ramps);
        }

    const bool filterEngaged = lineFilter.isEngaged();
    if (io.freeze.held() && loopLength >= n)
    {
        // Held, the line is written its own loop, a block at a time. The
        // filter waits; the glide out of the freeze fades its feed in.
        line.repeatLoop(loopLength, n, chunkSum);
        return;
    }
    if (! io.freeze.off())
    {
        for (int s = 0; s < n; ++s)
        {
            double sum = chunkSum[s];
            if (filterEngaged)
                sum = lineFilter.process(sum);
            const double fed = sum * chunkRecirculation[s] + lineInput[s];
            line.write(io.freeze.blend(fed, line.writtenBehind(loopLength), s));
        }
        return;
    }
    for (int s = 0; s < n; ++s)
    {
        double sum = chunkSum[s];
        if (filterEngaged)
            sum = lineFilter.process(sum);
        line.write(sum * chunkRecirculation[s] + lineInput[s]);
    }
}

void ParticleBank::holdLoop() noexcept
{
    double longest = 1.0;
    for (int i = 0; i < numRunning; ++i)
        longest = std::max(longest, readers[runningParticles[i]].position);
    loopLength = frozenLoopLength(longest, line);
}

// On a field each particle's echo lands in a row of its own, which the field
// encodes at the particle's direction. A settled particle, the common case,
// is read straight into its row.
void ParticleBank::mixIntoOwnRows(const ChunkIo& io, int writeIndex) noexcept
{
    for (int i = 0; i < numRunning; ++i)
    {
        const int k = runningParticles[i];
        SettledRead settled {};
        if (settledRead(k, writeIndex, settled, io.dopplerFree))
        {
            io.kernels.readAndSum(settled.x, settled.w, io.wet[k], chunkSum, io.n);
            continue;
        }
        io.clearOwnRow(k);
        renderAndMix(k, writeIndex, io, io.rampsOf(k, nullptr, nullptr, nullptr, 0));
    }
}

// The common case: neither the delay nor the gain moves, so the echo is one
// fixed read with the gain in its weights.
bool ParticleBank::settledRead(int k, int writeIndex, SettledRead& read, bool dopplerFree) noexcept
{
    if (dopplerFree || ! delay[k].isSettled() || ! gain[k].isSettled())
        return false;
    const double d = flushTiny(delay[k].current);
    readers[k].snapTo(d);
    read = settledReads.read(k, line, writeIndex, d, flushTiny(gain[k].current));
    return true;
}

// Particle k's echo across the chunk, summed and mixed through its ramps. A
// gliding delay reads sample by sample; otherwise the read (or the
// Doppler-free crossfade), the gain and the mix run in one vector pass.
void ParticleBank::renderAndMix(int k, int writeIndex, const ChunkIo& io, const VoiceRamps& ramps) noexcept
{
    const int n = io.n;
    if (! io.dopplerFree && ! delay[k].isSettled())
    {
        renderGlide(k, n);
        io.kernels.sumAndMix(chunkEcho, chunkSum, ramps, n);
        return;
    }
    FixedRead previous {}, current;
    const float* fade = nullptr;
    if (io.dopplerFree)
    {
        fade = crossfadeReads(k, writeIndex, n, previous, current);
    }
    else
    {
        // The delay stands still and the gain glides (a settled gain is
        // settledRead's case).
        const double d = flushTiny(delay[k].current);
        readers[k].snapTo(d);
        current = fixedReadAt(line, writeIndex, d, 1.0);
    }
    gainCurveOf(gain[k], n);
    io.kernels.fadeScaleSumAndMix(previous.x, previous.w, current.x, current.w, fade, chunkGain, chunkEcho, chunkSum,
                                  ramps, n);
}

// Doppler-free: the delay smoother stands still and the reader jumps. Its
// target is the same for the whole chunk, so a jump can only start at the
// chunk's first sample; from there both heads stand still and only the
// raised-cosine weight moves. Returns the chunk's crossfade weights, or null
// once the fade is complete (only `current` is read).
const float* ParticleBank::crossfadeReads(int k, int writeIndex, int n, FixedRead& previous,
                                          FixedRead& current) noexcept
{
    DopplerFreeReader& reader = readers[k];
    const double target = delay[k].target;
    if (std::abs(target - reader.position) > DopplerFreeReader::jumpThresholdSamples)
    {
        reader.previousPosition = reader.position;
        reader.position = target;
        reader.fade = 0.0f;
    }
    current = fixedReadAt(line, writeIndex, reader.position, 1.0);
    if (reader.fade >= 1.0f)
        return nullptr;
    previous = fixedReadAt(line, writeIndex, reader.previousPosition, 1.0);
    const float* weights = fadeWeightsFrom(reader.fade);
    reader.fade = std::min(reader.fade + fadeIncrement * static_cast<float>(n), 1.0f);
    return weights;
}

// The crossfade weights of the chunk for a fade standing at `fade`: the
// weight after each sample's step, 1 once the fade is complete. Particles
// that jumped together share one fade, so the weights are computed once.
const float* ParticleBank::fadeWeightsFrom(float fade) noexcept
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

// A voice's gain across the chunk into chunkGain: g(s) = target + (current -
// target) decay^(s + 1), what step() returns sample after sample, or the
// settled gain throughout.
void ParticleBank::gainCurveOf(Smoother& glide, int n) noexcept
{
    if (glide.isSettled())
    {
        const float g = static_cast<float>(flushTiny(glide.current));
        std::fill(chunkGain, chunkGain + n, g);
        return;
    }
    const double distance = glide.current - glide.target;
    for (int s = 0; s < n; ++s)
        chunkGain[s] = static_cast<float>(glide.target + distance * gainDecay[s]);
    glide.current = glide.target + distance * gainDecay[n - 1];
}

// A gliding delay moves the read position every sample: read sample by
// sample, as far as the chunk's writes allow (all of it, see
// readsPrecedeChunk).
void ParticleBank::renderGlide(int k, int n) noexcept
{
    for (int s = 0; s < n; ++s)
    {
        const DelayLineAt at { line, line.indexAfter(s) };
        chunkEcho[s] = static_cast<float>(gain[k].step() * readers[k].follow(at, delay[k].step()));
    }
}

// Delays shorter than the chunk: every particle may read what this chunk has
// just written, so the particles run sample by sample.
void ParticleBank::runPerSample(const ChunkIo& io, const RoutingSources& routing) noexcept
{
    double frameInput[maxChannels] {};
    for (int s = 0; s < io.n; ++s)
    {
        for (int c = 0; c < io.numActive; ++c)
            frameInput[c] = io.input[c][s];
        const double input = routing.all(frameInput);
        const double recirculated = recirculation.step();

        double sum = 0.0;
        for (int r = 0; r < numRunning; ++r)
        {
            const int k = runningParticles[r];
            const double y = readVoice(line, readers[k], delay[k], io.dopplerFree, fadeIncrement);
            const double echo = gain[k].step() * y;
            sum += echo;

            const LiveChannels& live = panned.live[k];
            const VoiceRamps ramps =
                io.rampsOf(k, panned.ramps.gains[k], panned.ramps.steps[k], live.channels, live.count);
            for (int i = 0; i < ramps.count; ++i)
            {
                const int c = ramps.channels[i];
                ramps.gains[c] += ramps.steps[c];
                ramps.wet[c * ramps.wetStride + s] += static_cast<float>(static_cast<double>(ramps.gains[c]) * echo);
            }
        }

        if (lineFilter.isEngaged())
            sum = lineFilter.process(sum);
        const double fed = sum * recirculated + input;
        line.write(io.freeze.off() ? fed : io.freeze.blend(fed, line.writtenBehind(loopLength), s));
    }
}

} // namespace orvane
