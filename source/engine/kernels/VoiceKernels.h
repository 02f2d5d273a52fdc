#pragma once

#include "Realtime.h"
#include "SimdTarget.h"

#include <limits>

namespace orvane
{

// The vector loops of the voices, one set per instruction set (see
// SimdTarget.h). They work on float blocks along time; every length may be
// rounded up to kernelBlockPadding samples, so the arrays they write have at
// least that many samples of room past n, and the delay lines they read have
// that much guard past their end.
constexpr int kernelBlockPadding = 16;

// One voice's speaker ramps as the mixing kernels take them: a gain and a
// step per channel (indexed by channel), the `count` channels the voice
// reaches, and the chunk's wet rows, one per channel, `wetStride` floats
// apart. A kernel that mixes through them leaves each listed gain where n
// single steps take it: gain + step n.
struct VoiceRamps
{
    float* gains;
    const float* steps;
    const unsigned char* channels;
    int count;
    float* wet;
    int wetStride;
};

struct VoiceKernels
{
    // y[s] = w[0] x[s] + w[1] x[s + 1] + w[2] x[s + 2] + w[3] x[s + 3]: a
    // four-point interpolated read at a fixed fraction over contiguous line
    // samples (x points at the sample before the integer read position).
    void (*readFixed)(const float* x, const float* w, float* y, int n) ORVANE_NONBLOCKING;
    // y[s] = (1 - fade[s]) a[s] + fade[s] b[s]; a and b as readFixed reads them.
    void (*readCrossfade)(const float* xa, const float* wa, const float* xb, const float* wb, const float* fade,
                          float* y, int n) ORVANE_NONBLOCKING;
    // sum[s] += y[s] (when sum is not null), then for each listed channel c:
    // wet row c [s] += (gains[c] + steps[c] (s + 1)) y[s], the speaker ramps
    // of one voice stepping once per sample.
    void (*sumAndMix)(const float* y, float* sum, const VoiceRamps& ramps, int n) ORVANE_NONBLOCKING;
    // What a voice feeds back into its line: out[s] = feedback x[s] + input[s],
    // with values that are not finite, beyond a float's range or below 1e-24
    // written as 0, as DelayLine::write does. Writes exactly n samples.
    void (*feedLine)(const float* x, const float* input, float feedback, float* out, int n) ORVANE_NONBLOCKING;
    // out[s] = the sum over i < count of weights[i] rows[channels[i]][s],
    // the rows `rowStride` floats apart, added in that order to 0.
    void (*weightedSum)(const float* rows, int rowStride, const unsigned char* channels, const float* weights,
                        int count, float* out, int n) ORVANE_NONBLOCKING;
    // readFixed into y, and scaled[s] = gain y[s], in one pass.
    void (*readFixedScaled)(const float* x, const float* w, float gain, float* y, float* scaled,
                            int n) ORVANE_NONBLOCKING;
    // readFixed into y, then sumAndMix of y: one pass for the common case of
    // a voice on at most four speakers.
    void (*readSumAndMix)(const float* x, const float* w, float* y, float* sum, const VoiceRamps& ramps,
                          int n) ORVANE_NONBLOCKING;
    // The read of b (xb, wb as readFixed reads them), or when fade is given
    // the crossfade from a to b as readCrossfade makes it, times gainCurve[s],
    // then sumAndMix of it (sum not null); y is scratch for more than four
    // rows. One pass for a voice whose head jumped or whose gain glides.
    void (*fadeScaleSumAndMix)(const float* xa, const float* wa, const float* xb, const float* wb, const float* fade,
                               const float* gainCurve, float* y, float* sum, const VoiceRamps& ramps,
                               int n) ORVANE_NONBLOCKING;
    // One output channel: out[s] = (x[s] dry[s] + wet[s] wetLevel[s]) gain[s],
    // exactly n samples written (out is the host's buffer). Raises peaks[0],
    // [1] and [2] to the largest |wet[s] wetLevel[s]|, |x[s]| and |out[s]|;
    // a NaN raises none of them.
    void (*mixOutput)(const float* x, const float* wet, const float* dry, const float* wetLevel, const float* gain,
                      float* out, float* peaks, int n) ORVANE_NONBLOCKING;
    // The LFE channel: out[s] = x[s] level gain[s], exactly n samples
    // written. Raises peaks[0] and [1] to the largest |x[s]| and |out[s]|; a
    // NaN raises neither.
    void (*lfeOutput)(const float* x, float level, const float* gain, float* out, float* peaks,
                      int n) ORVANE_NONBLOCKING;
    // Meter readings: db[i] = 20 log10(peaks[i]), or `silent` for peaks at or
    // below 1e-12 (nothing measured). Single precision, ample for a meter
    // that prints tenths of a dB. count rounded up to 16 (the arrays have
    // room for it).
    void (*peaksToDb)(const float* peaks, float* db, int count, float silent) ORVANE_NONBLOCKING;
    // The air filters of a bank's voices across a chunk, one lane per voice,
    // in place on the voices' rows (voice v's sample s at rows[v * rowStride
    // + s]): the first `voices` rows, rounded up to 8, with room for n
    // rounded up to 8 samples. A lane whose engaged is 0 passes its input
    // through; its state stays 0. States are left fit for a line at the
    // chunk's end (see feedLine), in float: 16 lanes, state and coefficient.
    void (*airAcross)(float* rows, int rowStride, int voices, const float* coefficient, const float* engaged,
                      float* state, int n) ORVANE_NONBLOCKING;
    // readFixed into y and sum[s] += y[s], in one pass: a voice the output
    // places itself from y.
    void (*readAndSum)(const float* x, const float* w, float* y, float* sum, int n) ORVANE_NONBLOCKING;
    // The sum over i < count and s < n of rows[channels[i]][s] squared, the
    // rows `rowStride` floats apart: the power a level detector hears. Reads
    // exactly n samples of each row.
    float (*sumOfSquares)(const float* rows, int rowStride, const unsigned char* channels, int count,
                          int n) ORVANE_NONBLOCKING;
};

// One voice's lane of airAcross, for a voice that runs sample by sample.
inline float airLaneStep(float x, float coefficient, bool engaged, float& state) noexcept
{
    const float v = (x - state) * coefficient;
    const float out = v + state;
    const float next = out + v;
    const float magnitude = next < 0.0f ? -next : next;
    state = engaged && magnitude >= 1e-24f && magnitude <= std::numeric_limits<float>::max() ? next : 0.0f;
    return engaged ? out : x;
}

// The kernels of the active target, fetched by the engine when it prepares.
const VoiceKernels& voiceKernels() noexcept;
const VoiceKernels& voiceKernelsFor(simd::Target target) noexcept;

} // namespace orvane
