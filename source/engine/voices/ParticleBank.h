#pragma once

#include "Chunk.h"
#include "ChunkSources.h"
#include "DelayLine.h"
#include "DopplerFreeReader.h"
#include "EngineDisplay.h"
#include "FixedRead.h"
#include "Filters.h"
#include "ParticleCloud.h"
#include "Realtime.h"
#include "Smoother.h"
#include "SpatialVoices.h"
#include "VoiceTargets.h"

namespace orvane
{


// The particles mode's voices: up to a hundred read heads on one shared line,
// each panned over the speakers, their sum recirculated into the line.
class ParticleBank
{
public:
    void prepare(double sampleRate);
    void reset() noexcept;
    void updateTargets(const BlockContext& block, const ParticleCloud& cloud) noexcept ORVANE_NONBLOCKING;
    void snapToTargets() noexcept ORVANE_NONBLOCKING;
    void handOverFromDopplerFree() noexcept ORVANE_NONBLOCKING;
    // As a freeze starts: the shared line's loop is the longest delay a
    // particle reads now, so every particle keeps hearing what it held.
    void holdLoop() noexcept ORVANE_NONBLOCKING;
    void run(const ChunkIo& io, const RoutingSources& routing, ChunkSources& sources) noexcept ORVANE_NONBLOCKING;
    void show(EngineDisplay& display, bool playing) const noexcept ORVANE_NONBLOCKING;
    // The particles that sound this block.
    FieldVoices fieldVoices() noexcept ORVANE_NONBLOCKING { return { runningParticles, numRunning, panned.fieldRows() }; }

private:
    // Block step (ParticleBank.cpp).
    void startParticle(int k) noexcept ORVANE_NONBLOCKING;
    void stopParticle(int k) noexcept ORVANE_NONBLOCKING;

    // Sample step (ParticleChunk.cpp): when no particle can read what the
    // chunk writes, each particle runs across the whole chunk through the
    // vector kernels; otherwise the chunk runs sample by sample.
    bool readsPrecedeChunk(int n) const noexcept ORVANE_NONBLOCKING;
    void runPerSample(const ChunkIo& io, const RoutingSources& routing) noexcept ORVANE_NONBLOCKING;
    using SettledRead = KeptReads<maxParticles>::Read;
    bool settledRead(int k, int writeIndex, SettledRead& read, bool dopplerFree) noexcept ORVANE_NONBLOCKING;
    void mixIntoOwnRows(const ChunkIo& io, int writeIndex) noexcept ORVANE_NONBLOCKING;
    void renderAndMix(int k, int writeIndex, const ChunkIo& io, const VoiceRamps& ramps) noexcept ORVANE_NONBLOCKING;
    const float* crossfadeReads(int k, int writeIndex, int n, FixedRead& previous, FixedRead& current) noexcept
        ORVANE_NONBLOCKING;
    void renderGlide(int k, int n) noexcept ORVANE_NONBLOCKING;
    void gainCurveOf(Smoother& gain, int n) noexcept ORVANE_NONBLOCKING;
    const float* fadeWeightsFrom(float fade) noexcept ORVANE_NONBLOCKING;

    DelayLine line;
    AirFilter lineFilter;
    Smoother delay[maxParticles], gain[maxParticles];
    DopplerFreeReader readers[maxParticles];
    Smoother recirculation;
    int loopLength = 1;
    float fadeIncrement = 1.0f;

    PannedVoices<maxParticles> panned;

    int particlesInUse = 0;
    // The particles that sound: those in use and those still fading out
    // after the count dropped below them, in ascending order so the wet sums
    // receive them in the same order every sample.
    bool running[maxParticles] {};
    unsigned char runningParticles[maxParticles] {};
    int numRunning = 0;

    // A settled particle's read, kept while its delay and gain stand still.
    KeptReads<maxParticles> settledReads;
    // Chunk scratch.
    alignas(64) float chunkEcho[chunkStorage] {};
    alignas(64) float chunkSum[chunkStorage] {};
    alignas(64) float chunkFade[chunkStorage] {};
    alignas(64) float chunkGain[chunkStorage] {}; // a gliding gain, sample by sample
    float chunkFadeStart = -1.0f; // the fade chunkFade was computed from
    double chunkRecirculation[chunkSize] {};
    // The gains' glide per sample: decay^(s + 1), s from 0.
    double gainDecay[chunkStorage] {};
};

} // namespace orvane
