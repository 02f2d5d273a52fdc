#pragma once

#include "Realtime.h"
#include "SimdTarget.h"

namespace orvane
{

// Every table of field gains has rows this many floats apart: room for the
// most voices a bank has (a hundred particles, padded to whole vectors). A
// stride known when the kernels are compiled keeps the gains' addresses out
// of the mixing loop's arithmetic.
constexpr int fieldGainStride = 112;

// The vector loops of an Ambisonics track. Gains are stored channel by
// channel, a row per output with one column per source (voice or channel),
// so the block step runs across voices as the speaker pan does.
struct FieldKernels
{
    // For every output row c < outputs and sample s < n:
    //   out[c][s] = sum over i < count of (gains[c][v] + steps[c][v] (s + 1)) rows[v][s], v = sources[i],
    // the rows and the outputs a chunk's rows (chunkStorage) and the gain
    // rows fieldGainStride floats apart. outputs is rounded up to 4 and n to the
    // vector width, so the gain rows past outputs must hold 0 and every row
    // have room past n. Then every gain from column 0 to the last source's,
    // rounded up to the vector width, moves on by n steps (gains += steps n):
    // the sources are listed in ascending order, and columns that are not
    // listed hold 0 in both. Without steps the gains stand still.
    void (*mixRamped)(const float* rows, const unsigned char* sources, int count, float* gains,
                      const float* steps, int outputs, float* out, int n) ORVANE_NONBLOCKING;
    // Heads the ramps of the first n voices (rounded up to the vector
    // width; the arrays are padded) for the field of `order`: a voice whose
    // aim is aimPan toward the harmonics of its direction (the engine's
    // degrees), aimSilence toward 0, aimNone left alone; arriving after
    // rampLength samples, or at once when snapping. Rows as mixRamped
    // takes them. Directions from the sine table,
    // harmonics within 1e-5 of encodeAmbisonic's.
    void (*aimVoices)(int order, const float* sineTable, const float* azimuth, const float* elevation,
                      const unsigned char* aims, float* gains, float* steps, int n, float rampLength,
                      bool snap) ORVANE_NONBLOCKING;
};

const FieldKernels& fieldKernels() noexcept;
const FieldKernels& fieldKernelsFor(simd::Target target) noexcept;

} // namespace orvane
