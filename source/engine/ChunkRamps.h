#pragma once

#include "FixedRead.h"
#include "Layouts.h"
#include "VoiceKernels.h"

namespace orvane
{

// One voice's speaker ramps across a chunk, held in locals so the sample loop
// neither reloads them nor walks silent channels: only the channels the ramp
// touches this block are stepped and mixed into.
struct ChunkRamps
{
    int count;
    const unsigned char* channels;
    float* stored;
    float gain[maxChannels];
    float step[maxChannels];
    float* wet[maxChannels];

    template <typename WetRows>
    ChunkRamps(int liveCount, const unsigned char* liveChannels, float* gains, const float* steps,
               WetRows& chunkWet) noexcept
        : count(liveCount), channels(liveChannels), stored(gains)
    {
        for (int i = 0; i < count; ++i)
        {
            gain[i] = gains[channels[i]];
            step[i] = steps[channels[i]];
            wet[i] = chunkWet[channels[i]];
        }
    }

    // Steps every ramp by one sample and adds the echo at the new gains.
    void mix(int sample, double echo) noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            gain[i] += step[i];
            wet[i][sample] += static_cast<float>(static_cast<double>(gain[i]) * echo);
        }
    }

    // The whole chunk at once: adds the echo to `sum` (unless null) and
    // through every ramp, stepping once per sample, into its channel; the
    // ramps then stand where n single steps would have left them.
    void mixChunk(const VoiceKernels& kernels, const float* echo, float* sum, int n) noexcept
    {
        kernels.sumAndMix(echo, sum, wet, gain, step, count, n);
        for (int i = 0; i < count; ++i)
            gain[i] += step[i] * static_cast<float>(n);
    }

    // As mixChunk for the echo of a fixed read (see FixedRead.h), read and
    // mixed in one pass; `echo` receives it only when the ramps are many.
    void readAndMixChunk(const VoiceKernels& kernels, const float* x, const float* w, float* echo, float* sum,
                         int n) noexcept
    {
        kernels.readSumAndMix(x, w, echo, sum, wet, gain, step, count, n);
        for (int i = 0; i < count; ++i)
            gain[i] += step[i] * static_cast<float>(n);
    }

    // As mixChunk for the echo of a fixed read `current`, or of the
    // crossfade from `previous` to it when fade is given (see
    // VoiceKernels::fadeScaleSumAndMix), times gainCurve[s], in one pass.
    void fadeScaleAndMixChunk(const VoiceKernels& kernels, const FixedRead& previous, const FixedRead& current,
                              const float* fade, const float* gainCurve, float* echo, float* sum, int n) noexcept
    {
        kernels.fadeScaleSumAndMix(previous.x, previous.w, current.x, current.w, fade, gainCurve, echo, sum, wet, gain,
                                   step, count, n);
        advanceChunk(n);
    }

    // Where n single steps leave the ramps, without adding anything.
    void advanceChunk(int n) noexcept
    {
        for (int i = 0; i < count; ++i)
            gain[i] += step[i] * static_cast<float>(n);
    }

    // Steps every ramp by one sample without adding anything.
    void advance() noexcept
    {
        for (int i = 0; i < count; ++i)
            gain[i] += step[i];
    }

    // Where the ramps stand at the end of the chunk.
    void store() const noexcept
    {
        for (int i = 0; i < count; ++i)
            stored[channels[i]] = gain[i];
    }
};

} // namespace orvane
