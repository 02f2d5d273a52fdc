#pragma once

#include "Layouts.h"
#include "VoiceKernels.h"

namespace orvane
{

// A block is processed in chunks of up to chunkSize samples; rows of chunk
// scratch have room for the kernels' padding.
constexpr int chunkSize = 64;
constexpr int chunkStorage = chunkSize + kernelBlockPadding;

// The widest vector the kernels run across voices with: AVX-512's sixteen
// floats. Banks pad their voices' state to it, with silent lanes.
constexpr int voiceLanes = 16;

// What a bank's sample step receives: the chunk's input, read before anything
// is written (the host's buffer is processed in place), and the wet sums it
// adds its voices to, one row per output channel.
struct ChunkIo
{
    const float (*input)[chunkStorage];
    float (*wet)[chunkStorage];
    int numActive;
    int n;
    bool dopplerFree;
    float fadeIncrement;
    const VoiceKernels& kernels;

    // A voice's speaker ramps over this chunk's wet rows, for the mixing
    // kernels: only the listed channels are stepped and mixed into.
    VoiceRamps ramps(float* gains, const float* steps, const unsigned char* channels, int count) const noexcept
    {
        return { gains, steps, channels, count, &wet[0][0], chunkStorage };
    }
};

} // namespace orvane
