#pragma once

// Voices that each feed their own line: the twelve channel voices and the
// sixteen taps. Each reads its echo, hands it to its bank, and writes its
// input plus the echo's feedback back into its line. The echoes are read
// along time, a voice at a time; the air filters in the feedback paths are
// a recursion, so they run across the voices, one vector lane per voice.
#include "Chunk.h"
#include "DelayLine.h"
#include "DopplerFreeReader.h"
#include "Filters.h"
#include "FixedRead.h"
#include "Realtime.h"
#include "Smoother.h"

#include <cstddef>

namespace orvane
{

// Chunk scratch of a bank of feedback voices; only one mode runs at a time,
// so the engine keeps one for both banks.
struct FeedbackScratch
{
    alignas(64) float echo[voiceLanes][chunkStorage] {};  // a voice's echo along time
    alignas(64) float voiced[chunkStorage] {};            // one voice's echo times its gain
    alignas(64) float lineFeed[chunkStorage] {};
};

template <int Voices>
class FeedbackVoices
{
    static_assert(Voices <= voiceLanes, "every voice has a lane of its own");
    static constexpr std::size_t numVoices = Voices; // the arrays' size

public:
    struct Times
    {
        double delaySeconds, gainSeconds, feedbackSeconds;
    };
    void prepare(double sampleRate, Times times);
    void clear() noexcept;
    void snapToTargets() noexcept ORVANE_NONBLOCKING;
    // While Doppler-free is on, the delay smoothers stand still and the
    // readers jump. When it is switched off the smoothers take over from
    // where each reader is now, so the switch neither clicks nor glides from
    // a stale value.
    void handOverFromDopplerFree() noexcept ORVANE_NONBLOCKING;
    // Once per block; disengaging a filter clears its memory.
    void configureAir(int voice, double amount) noexcept ORVANE_NONBLOCKING;
    // As a freeze starts: each voice's loop is the whole samples of the
    // delay it reads now, the last delay time of what its line holds.
    void holdLoops() noexcept ORVANE_NONBLOCKING;

    // The chunk of the first `count` voices: `inputs[v]` is what voice v's
    // line hears; `emit(v, echo)` receives the voice's echo times its gain
    // (chunk samples, along time) before any line is written. With
    // `voicedRows`, voice v's echo times its gain is written straight into
    // voicedRows[v] (chunk storage) rather than into the scratch. The voices
    // in `unheard` (one bit each) are never heard: they stand still.
    template <typename Emit>
    void run(const float* const* inputs, int count, const ChunkIo& io, FeedbackScratch& scratch,
             float (*voicedRows)[chunkStorage], Emit&& emit, unsigned unheard = 0) noexcept ORVANE_NONBLOCKING;

    DelayLine lines[numVoices];
    DopplerFreeReader readers[numVoices];
    Smoother delay[numVoices], gain[numVoices], feedback[numVoices];
    // The filters' settings; their recursion runs on the lanes below.
    AirFilter air[numVoices];

private:
    // How a voice runs this chunk.
    enum Path : unsigned char
    {
        steady,    // nothing glides: one fixed read, one gain, one feedback
        moving,    // something glides, but no read reaches this chunk's writes
        perSample, // its reads reach this chunk's writes: read, filter, write in turn
        idle,      // never heard: nothing runs
    };
    Path pathOf(int v, const ChunkIo& io) noexcept ORVANE_NONBLOCKING;
    KeptReads<Voices> steadyReads;
    void readSteady(int v, const ChunkIo& io, FeedbackScratch& scratch, float* voiced) noexcept ORVANE_NONBLOCKING;
    void readMoving(int v, const ChunkIo& io, FeedbackScratch& scratch, float* voiced) noexcept ORVANE_NONBLOCKING;
    void runPerSample(int v, const float* input, const ChunkIo& io, float* voiced) noexcept ORVANE_NONBLOCKING;
    void filterAcrossVoices(int count, const ChunkIo& io, FeedbackScratch& scratch) noexcept ORVANE_NONBLOCKING;
    void feedLine(int v, const float* input, const ChunkIo& io, FeedbackScratch& scratch) noexcept ORVANE_NONBLOCKING;
    void feedFrozen(int v, const float* input, const ChunkIo& io, FeedbackScratch& scratch) noexcept
        ORVANE_NONBLOCKING;

    Path paths[numVoices] {};
    int loopLength[numVoices] {};
    alignas(64) float airCoefficient[voiceLanes] {};
    alignas(64) float airEngaged[voiceLanes] {}; // 1 or 0
    alignas(64) float airState[voiceLanes] {};
};

} // namespace orvane

#include "FeedbackVoicesRun.h"
