#include "FeedbackVoices.h"

#include "FixedRead.h"
#include "VoiceReads.h"
#include "VoiceTargets.h"

#include <algorithm>

namespace orvane
{

template <int Voices>
void FeedbackVoices<Voices>::prepare(double sampleRate, Times times)
{
    for (int v = 0; v < Voices; ++v)
    {
        lines[v].prepare(sampleRate, lineSeconds);
        air[v].prepare(sampleRate);
        delay[v].prepare(sampleRate, times.delaySeconds);
        gain[v].prepare(sampleRate, times.gainSeconds);
        feedback[v].prepare(sampleRate, times.feedbackSeconds);
        readers[v].snapTo(1.0);
    }
    steadyReads.forgetAll();
}

template <int Voices>
void FeedbackVoices<Voices>::clear() noexcept
{
    for (int v = 0; v < Voices; ++v)
    {
        lines[v].clear();
        air[v].clear();
    }
    std::fill(std::begin(airState), std::end(airState), 0.0f);
}

template <int Voices>
void FeedbackVoices<Voices>::snapToTargets() noexcept
{
    for (int v = 0; v < Voices; ++v)
    {
        delay[v].snapToTarget();
        gain[v].snapToTarget();
        feedback[v].snapToTarget();
        readers[v].snapTo(delay[v].target);
    }
}

template <int Voices>
void FeedbackVoices<Voices>::handOverFromDopplerFree() noexcept
{
    for (int v = 0; v < Voices; ++v)
        delay[v].current = readers[v].position;
}

template <int Voices>
void FeedbackVoices<Voices>::configureAir(int voice, double amount) noexcept
{
    AirFilter& filter = air[voice];
    filter.configure(amount);
    airCoefficient[voice] = static_cast<float>(filter.coefficientValue());
    airEngaged[voice] = filter.isEngaged() ? 1.0f : 0.0f;
    if (! filter.isEngaged())
        airState[voice] = 0.0f;
}

template <int Voices>
void FeedbackVoices<Voices>::holdLoops() noexcept
{
    for (int v = 0; v < Voices; ++v)
        loopLength[v] = frozenLoopLength(readers[v].position, lines[v]);
}

template <int Voices>
typename FeedbackVoices<Voices>::Path FeedbackVoices<Voices>::pathOf(int v, const ChunkIo& io) noexcept
{
    const double d = steadyReadDelay(readers[v], delay[v], io.dopplerFree);
    if (d > 0.0 && gain[v].isSettled() && feedback[v].isSettled() && readsPrecedeWrites(d, io.n))
        return steady;
    return movingReadsPrecedeWrites(delay[v], readers[v], io.n) ? moving : perSample;
}

template <int Voices>
void FeedbackVoices<Voices>::readSteady(int v, const ChunkIo& io, FeedbackScratch& scratch, float* voiced) noexcept
{
    // A steady voice's reader stands where steadyReadDelay left it.
    const DelayLine& line = lines[v];
    const auto read = steadyReads.read(v, line, line.nextWriteIndex(), readers[v].position, 1.0);
    io.kernels.readFixedScaled(read.x, read.w, static_cast<float>(flushTiny(gain[v].current)), scratch.echo[v], voiced,
                               io.n);
}

template <int Voices>
void FeedbackVoices<Voices>::readMoving(int v, const ChunkIo& io, FeedbackScratch& scratch, float* voiced) noexcept
{
    float* echo = scratch.echo[v];
    for (int s = 0; s < io.n; ++s)
    {
        const DelayLineAt line { lines[v], lines[v].indexAfter(s) };
        const double y = readVoice(line, readers[v], delay[v], io.dopplerFree, io.fadeIncrement);
        echo[s] = static_cast<float>(y);
        voiced[s] = static_cast<float>(gain[v].step() * y);
    }
}

// The echo leaves before the air filter: it colours only what is fed back,
// so every repeat is darker than the one before. A voice reads before it
// writes, so a delay of one sample is the shortest there is.
template <int Voices>
void FeedbackVoices<Voices>::runPerSample(int v, const float* input, const ChunkIo& io, float* voiced) noexcept
{
    DelayLine& line = lines[v];
    const bool engaged = airEngaged[v] != 0.0f;
    for (int s = 0; s < io.n; ++s)
    {
        const double y = readVoice(line, readers[v], delay[v], io.dopplerFree, io.fadeIncrement);
        voiced[s] = static_cast<float>(gain[v].step() * y);
        const float absorbed = airLaneStep(static_cast<float>(y), airCoefficient[v], engaged, airState[v]);
        const double fed = feedback[v].step() * static_cast<double>(absorbed) + static_cast<double>(input[s]);
        line.write(io.freeze.off() ? fed : io.freeze.blend(fed, line.writtenBehind(loopLength[v]), s));
    }
}

// The echoes of the voices that read ahead through their air filters, all
// voices side by side. Lanes that take no part (voices running sample by
// sample, voices beyond the count) keep their state.
template <int Voices>
void FeedbackVoices<Voices>::filterAcrossVoices(int count, const ChunkIo& io, FeedbackScratch& scratch) noexcept
{
    const int n = io.n;
    const VoiceKernels& kernels = io.kernels;
    bool takesPart[voiceLanes] {};
    bool anyEngaged = false;
    for (int v = 0; v < count; ++v)
    {
        takesPart[v] = (paths[v] == steady || paths[v] == moving) && airEngaged[v] != 0.0f;
        anyEngaged = anyEngaged || takesPart[v];
    }
    if (! anyEngaged)
        return; // a disengaged filter passes its echo through as it is

    // Lanes past the count are filtered with their block of eight and keep
    // their state like the others that take no part; every lane has a row of
    // scratch, and a disengaged lane passes its echo through as it is.
    float kept[voiceLanes];
    std::copy(std::begin(airState), std::end(airState), kept);
    kernels.airAcross(&scratch.echo[0][0], chunkStorage, count, airCoefficient, airEngaged, airState, n);
    for (int v = 0; v < voiceLanes; ++v)
        if (! takesPart[v])
            airState[v] = kept[v];
}

template <int Voices>
void FeedbackVoices<Voices>::feedLine(int v, const float* input, const ChunkIo& io, FeedbackScratch& scratch) noexcept
{
    const float* absorbed = scratch.echo[v];
    if (paths[v] == steady)
    {
        const float fb = static_cast<float>(flushTiny(feedback[v].current));
        if (float* inPlace = lines[v].nextBlockInPlace(io.n))
        {
            io.kernels.feedLine(absorbed, input, fb, inPlace, io.n);
            lines[v].keepWritten(io.n);
            return;
        }
        io.kernels.feedLine(absorbed, input, fb, scratch.lineFeed, io.n);
        lines[v].writeBlock(scratch.lineFeed, io.n);
        return;
    }
    for (int s = 0; s < io.n; ++s)
        lines[v].write(feedback[v].step() * static_cast<double>(absorbed[s]) + static_cast<double>(input[s]));
}

// Frozen, a line is written its own samples one loop back: a whole block
// copied at once when the loop is longer than the chunk; while the freeze
// glides, or with a shorter loop, sample by sample.
template <int Voices>
void FeedbackVoices<Voices>::feedFrozen(int v, const float* input, const ChunkIo& io,
                                        FeedbackScratch& scratch) noexcept
{
    DelayLine& line = lines[v];
    const int loop = loopLength[v];
    if (io.freeze.held() && loop >= io.n)
    {
        line.repeatLoop(loop, io.n, scratch.lineFeed);
        return;
    }
    const float* absorbed = scratch.echo[v];
    const bool steadyFeedback = paths[v] == steady;
    for (int s = 0; s < io.n; ++s)
    {
        const double fb = steadyFeedback ? flushTiny(feedback[v].current) : feedback[v].step();
        const double fed = fb * static_cast<double>(absorbed[s]) + static_cast<double>(input[s]);
        line.write(io.freeze.blend(fed, line.writtenBehind(loop), s));
    }
}

template class FeedbackVoices<maxChannels>;
template class FeedbackVoices<16>;

} // namespace orvane
