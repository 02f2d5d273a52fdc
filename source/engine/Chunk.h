#pragma once

#include "Freeze.h"
#include "Layouts.h"
#include "VoiceKernels.h"

#include <algorithm>
#include <cmath>

namespace orvane
{

// A block is processed in chunks of up to chunkSize samples; rows of chunk
// scratch have room for the kernels' padding.
constexpr int chunkSize = 64;
constexpr int chunkStorage = chunkSize + kernelBlockPadding;

// Samples between two aims of moving directions at a rate: about 750 aims a
// second, whole chunks (one at 44.1 and 48 kHz). At the fastest rotation
// (4 Hz) a voice turns 1.9 degrees from one aim to the next, where a linear
// glide of the speakers' gains follows the turn within a fraction of a
// degree, even on a seventh-order field.
inline int aimInterval(double sampleRate) noexcept
{
    constexpr double aimsPerSecond = 750.0;
    const double chunks = std::round(sampleRate / aimsPerSecond / chunkSize);
    return chunkSize * (chunks > 1.0 ? static_cast<int>(std::min(chunks, 64.0)) : 1);
}

// The widest vector the kernels run across voices with: AVX-512's sixteen
// floats. Banks pad their voices' state to it, with silent lanes.
constexpr int voiceLanes = 16;

// What a bank's sample step receives: the chunk's input, read before anything
// is written (the host's buffer is processed in place), and the wet sums it
// adds its voices to, one row per output channel.
// The row of a voice that the output places itself (an Ambisonics track
// encodes each voice at its direction): the voice's echo lands there
// unscaled, through a ramp that stands at 1.
struct OwnRows
{
    float gain = 1.0f;
    float step = 0.0f;
    unsigned char channel = 0;
};

struct ChunkIo
{
    const float (*input)[chunkStorage];
    float (*wet)[chunkStorage];
    int numActive;
    int n;
    bool dopplerFree;
    float fadeIncrement;
    const VoiceKernels& kernels;
    // Set when every panned voice k mixes into wet row k of its own.
    OwnRows* ownRows = nullptr;
    // How far the lines are frozen across the chunk.
    FreezeRamp freeze {};

    // A voice's speaker ramps over this chunk's wet rows, for the mixing
    // kernels: only the listed channels are stepped and mixed into.
    VoiceRamps ramps(float* gains, const float* steps, const unsigned char* channels, int count) const noexcept
    {
        return { gains, steps, channels, count, &wet[0][0], chunkStorage };
    }
    // A voice that mixes into a row of its own starts the chunk on a silent
    // one; nothing to do otherwise.
    void clearOwnRow(int k) const noexcept
    {
        if (ownRows != nullptr)
            for (int s = 0; s < n; ++s)
                wet[k][s] = 0.0f;
    }
    // Where panned voice k mixes: through its speaker ramps (the channels
    // it reaches), or into a row of its own.
    VoiceRamps rampsOf(int k, float* gains, const float* steps, const unsigned char* channels, int count) const noexcept
    {
        if (ownRows != nullptr)
            return { &ownRows->gain, &ownRows->step, &ownRows->channel, 1, &wet[k][0], chunkStorage };
        return ramps(gains, steps, channels, count);
    }
};

} // namespace orvane
