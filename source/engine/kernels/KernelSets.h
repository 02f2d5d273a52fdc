#pragma once

// Picks, at run time, the set of kernels a file compiled for an instruction
// set. For a kernel file's HWY_ONCE part only: Highway's foreach_target has
// then compiled the file once per target, each set in a namespace of its own
// (N_AVX3, N_AVX2, ...) for the targets compiled in.
#include <hwy/highway.h>

#if HWY_TARGETS & HWY_AVX3
#define ORVANE_SET_CASE_AVX512(set)                                                                                   \
    case ::orvane::simd::Target::avx512: return N_AVX3::set;
#else
#define ORVANE_SET_CASE_AVX512(set)
#endif
#if HWY_TARGETS & HWY_AVX2
#define ORVANE_SET_CASE_AVX2(set)                                                                                     \
    case ::orvane::simd::Target::avx2: return N_AVX2::set;
#else
#define ORVANE_SET_CASE_AVX2(set)
#endif
#if HWY_TARGETS & HWY_SSE4
#define ORVANE_SET_CASE_SSE4(set)                                                                                     \
    case ::orvane::simd::Target::sse4: return N_SSE4::set;
#else
#define ORVANE_SET_CASE_SSE4(set)
#endif
// The baseline (SSE2) set, which runs on any x86-64 CPU.
#if HWY_TARGETS & HWY_EMU128
#define ORVANE_BASELINE_SET(set) N_EMU128::set
#else
#define ORVANE_BASELINE_SET(set) N_SCALAR::set
#endif

// The body of a function that returns `set` as compiled for `target`, or the
// baseline's when that target is not compiled in.
#define ORVANE_RETURN_SET_FOR(target, set)                                                                            \
    switch (target)                                                                                                   \
    {                                                                                                                 \
        ORVANE_SET_CASE_AVX512(set)                                                                                   \
        ORVANE_SET_CASE_AVX2(set)                                                                                     \
        ORVANE_SET_CASE_SSE4(set)                                                                                     \
        default: break;                                                                                               \
    }                                                                                                                 \
    return ORVANE_BASELINE_SET(set)
