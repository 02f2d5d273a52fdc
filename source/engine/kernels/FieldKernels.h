#pragma once

#include "Realtime.h"
#include "SimdTarget.h"

namespace orvane
{

// The vector loop of an Ambisonics track: many rows of samples mixed into
// many rows through a gain per pair, each gain ramping linearly across the
// chunk. It encodes the voices into the field's channels and decodes the
// field into the virtual speakers the echoes hear.
struct FieldKernels
{
    // For every output row c < outputs and sample s < n:
    //   out[c][s] = sum over i < count of (gains[v][c] + steps[v][c] (s + 1)) rows[v][s], v = sources[i],
    // the rows `rowStride`, the outputs `outStride` and the gain rows
    // `gainStride` floats apart. outputs is rounded up to 4 and n to the
    // vector width, so the gain rows must hold 0 in the columns past outputs
    // and every row room past n. Then each listed gain moves on by n steps
    // (gains[v][c] += steps[v][c] n), a vector of columns at a time: the gain
    // rows are whole vectors wide and hold 0 in both gains and steps past the
    // outputs. Without steps the gains stand still.
    void (*mixRamped)(const float* rows, int rowStride, const unsigned char* sources, int count, float* gains,
                      const float* steps, int gainStride, int outputs, float* out, int outStride,
                      int n) ORVANE_NONBLOCKING;
};

const FieldKernels& fieldKernels() noexcept;
const FieldKernels& fieldKernelsFor(simd::Target target) noexcept;

} // namespace orvane
