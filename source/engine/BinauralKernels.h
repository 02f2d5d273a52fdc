#pragma once

#include "Realtime.h"
#include "SimdTarget.h"

namespace orvane
{

// The vector loops of headphone rendering, one set per instruction set (see
// SimdTarget.h), along time. Like the voice kernels they may round n up to
// whole vectors (at most kernelBlockPadding samples, VoiceKernels.h): the
// outputs have that much room past n and the inputs that much guard. Every
// instruction set gives bit for bit the same samples: products and sums are
// never fused and each sample sums its terms in the same order.
struct BinauralKernels
{
    // Two ears' FIR filters over the same kind of input:
    // outLeft[s] += sum over j of tapsLeft[j] xLeft[s + j], j from 0 to
    // length - 1, and likewise for the right; the taps are time-reversed, so
    // x points at the oldest input sample the first output reads.
    void (*convolveEars)(const float* xLeft, const float* tapsLeft, const float* xRight, const float* tapsRight,
                         int length, float* outLeft, float* outRight, int n) ORVANE_NONBLOCKING;
    // outLeft[s] += gain x[s] and outRight[s] += gain x[s].
    void (*addToBoth)(const float* x, float gain, float* outLeft, float* outRight, int n) ORVANE_NONBLOCKING;
};

// The kernels of the active target, fetched when the renderer prepares.
const BinauralKernels& binauralKernels() noexcept;
const BinauralKernels& binauralKernelsFor(simd::Target target) noexcept;

} // namespace orvane
