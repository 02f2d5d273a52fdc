#pragma once

#include "Realtime.h"
#include "SimdTarget.h"

namespace orvane
{

// What the ears hear: a pair of FIR filters per speaker over its feed, and
// one feed (the LFE) reaching both ears unfiltered.
struct EarFilters
{
    int speakers = 0; // filtered ones
    int length = 0;   // taps per response, a multiple of 4
    // [speaker * 2 + ear]: the oldest input sample output 0 reads; the feed
    // must run on, contiguous, past the last output sample.
    const float* const* inputs = nullptr;
    // [speaker]: the speaker's taps, left ear then right, each in reverse
    // time order: output s takes taps[j] inputs[..][s + j] for j from 0 to
    // length - 1.
    const float* const* taps = nullptr;
    const float* lfe = nullptr; // none when null
    float lfeGain = 0.0f;
};

// The vector loops of headphone rendering, one set per instruction set (see
// SimdTarget.h), along time. Like the voice kernels they may round n up to
// whole vectors (at most kernelBlockPadding samples, VoiceKernels.h): the
// outputs have that much room past n and the inputs that much guard. Every
// instruction set gives bit for bit the same samples: products and sums are
// never fused, and each sample sums its terms in one order (speaker by
// speaker, tap by tap, the LFE last) whatever the vector width.
struct BinauralKernels
{
    // left[s] and right[s] for s from 0 to n - 1: every speaker's filtered
    // feed for that ear, plus the LFE.
    void (*renderEars)(const EarFilters& filters, float* left, float* right, int n) ORVANE_NONBLOCKING;
};

// The kernels of the active target, fetched when the renderer prepares.
const BinauralKernels& binauralKernels() noexcept;
const BinauralKernels& binauralKernelsFor(simd::Target target) noexcept;

} // namespace orvane
