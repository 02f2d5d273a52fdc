#pragma once

#include "Chunk.h"
#include "Layouts.h"
#include "Realtime.h"
#include "VoiceKernels.h"

#include <cmath>

namespace orvane
{

// The ducking's gain across one chunk: from `from` where the last chunk
// ended, a straight line to `to` at the chunk's last sample.
struct DuckRamp
{
    double from = 1.0;
    double to = 1.0;

    // The very same gain at both ends (a settled cut keeps its number).
    bool steady() const noexcept { return std::islessequal(from, to) && std::isgreaterequal(from, to); }
    // Multiplies row[0, n) by the ramp.
    void apply(float* row, int n) const noexcept
    {
        if (steady())
        {
            const auto g = static_cast<float>(to);
            for (int s = 0; s < n; ++s)
                row[s] *= g;
            return;
        }
        // In float, which a 40 dB ramp over a chunk needs no more than.
        const auto start = static_cast<float>(from);
        const auto step = static_cast<float>((to - from) / n);
        for (int s = 0; s < n; ++s)
            row[s] *= start + step * static_cast<float>(s + 1);
    }
};

// Turns the echoes down while the track's own input is loud, and brings them
// back once it is quiet. It hears every channel of the track (their power
// summed; on an Ambisonics field W alone, the field's omnidirectional level;
// never the LFE) and scales the wet level row, one gain for every channel, so
// a field keeps its directions and the dry path is left alone.
//
// The level is the summed mean square in dB (a full-scale constant on one
// channel reads 0 dBFS, a full-scale sine -3 dBFS), smoothed over 3 ms. The
// cut reaches the depth over a knee of 6 dB above the threshold. It glides
// in dB: down to the full depth in a fixed 2 ms, so a consonant's echo is
// already down, and back to 0 over the recovery time. The detector and the
// glide run once per chunk, the gain ramps linearly across it.
class Ducker
{
public:
    void prepare(double sampleRate, LayoutKind layout) noexcept;
    void reset() noexcept;
    void configure(double thresholdDb, double depthDb, double recoveryMs) noexcept ORVANE_NONBLOCKING;

    // Off (a depth of 0) and fully recovered, it has nothing to do.
    bool running() const noexcept { return depth < 0.0 || cutDb < 0.0; }
    // Hears the chunk of the first numActive input rows and returns the
    // cut's gain across it.
    DuckRamp run(const float (*input)[chunkStorage], int numActive, const VoiceKernels& kernels,
                 int n) noexcept ORVANE_NONBLOCKING;
    // The present cut: 0, or negative dB.
    float reductionDb() const noexcept { return static_cast<float>(cutDb); }

private:
    double targetCutDb() const noexcept ORVANE_NONBLOCKING;
    void glideCut(double target, int n) noexcept ORVANE_NONBLOCKING;
    void updateRates() noexcept ORVANE_NONBLOCKING;

    double sampleRate = 48000.0;
    unsigned char heard[maxChannels] {};
    int numHeard = 0;
    // The heard channels a track of `numActive` channels has, for the last
    // numActive seen.
    int heardActive = -1;
    int heardCount = 0;
    // The power smoother's coefficient for a chunk of s samples, index s.
    double powerCoefficient[chunkSize + 1] {};
    double power = 0.0;

    double depth = 0.0;           // dB, 0 or negative
    double thresholdPower = 0.0;  // the threshold as a mean square
    double fullDepthPower = 0.0;  // where the knee ends
    double thresholdDb = -24.0;
    double recoveryMs = 250.0;
    double releaseDbPerSample = 0.0;
    double attackDbPerSample = 0.0;

    double cutDb = 0.0;
    double gain = 1.0; // the cut's gain where the last chunk ended
};

} // namespace orvane
