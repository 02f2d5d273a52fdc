#pragma once

// The output of an Ambisonics track. The echoes hear the field through the
// twelve feeds of a virtual 7.1.4 set (see AmbisonicDecoder.h: from its
// first and second orders); taps and
// particles are then encoded at their own directions, each voice's echo
// through a gain per field channel that ramps across the block as the
// speaker gains do, and the channel voices at their virtual speakers'
// directions. Nothing passes through speakers on the way out, so a voice
// keeps its exact direction whatever decoder follows.

#include "AmbisonicEncoder.h"
#include "Chunk.h"
#include "FieldKernels.h"
#include "Layouts.h"
#include "Realtime.h"
#include "SpatialKernels.h"

namespace orvane
{

// The encoding ramps of a bank's voices: a gain and a step per field
// channel and voice, a row per channel across the voices (padded to whole
// vectors), so the block step aims a vector of voices at a time. Rows past
// the field's channels stay 0.
template <int Voices>
struct FieldRamps
{
    static constexpr int stride = fieldGainStride;
    static_assert(paddedVoices(Voices) <= stride, "a row holds every voice");
    alignas(64) float gains[maxOutputChannels][static_cast<unsigned>(stride)] {};
    alignas(64) float steps[maxOutputChannels][static_cast<unsigned>(stride)] {};

    void silence(int k) noexcept
    {
        for (int c = 0; c < maxOutputChannels; ++c)
            gains[c][k] = steps[c][k] = 0.0f;
    }
    void clear() noexcept
    {
        for (int c = 0; c < maxOutputChannels; ++c)
            for (int k = 0; k < stride; ++k)
                gains[c][k] = steps[c][k] = 0.0f;
    }
};

// A bank's ramps as the output walks them: channel rows fieldGainStride
// floats apart.
struct FieldRampRows
{
    float* gains;
    float* steps;
};

// The voices a bank mixes this chunk, each into a row of its own, and their
// encoding ramps.
struct FieldVoices
{
    const unsigned char* voices;
    int count;
    FieldRampRows ramps;
};

class AmbisonicOutput
{
public:
    // Nothing to do on a speaker layout; never allocates.
    void prepare(LayoutKind layout) noexcept;

    bool isActive() const noexcept { return order > 0; }
    int channels() const noexcept { return numChannels; }

    // Block step: the ramps of voices whose aim is aimPan head for their
    // directions, aimSilence for silence, over rampLength samples (or at once
    // when snapping); aimNone leaves a voice alone.
    void aim(const float* azimuth, const float* elevation, const unsigned char* aims, FieldRampRows ramps, int n,
             int rampLength, bool snap) const noexcept ORVANE_NONBLOCKING;

    // Chunk step: the field's channels (rows 0 .. channels - 1) to the
    // twelve virtual speakers' feeds (the LFE's row silent).
    void hear(const float (*field)[chunkStorage], float (*feeds)[chunkStorage], int n) noexcept ORVANE_NONBLOCKING;
    // Chunk step: the listed voices' rows, through their ramps, written to
    // the field's channels (rows 0 .. channels - 1).
    void encodeVoices(const float (*voiceRows)[chunkStorage], FieldVoices voices, float (*field)[chunkStorage],
                      int n) noexcept ORVANE_NONBLOCKING;
    // Chunk step: the channel voices' rows (one per virtual speaker) written
    // to the field's channels, each at its speaker's direction.
    void encodeSpeakers(const float (*speakerRows)[chunkStorage], float (*field)[chunkStorage], int n) noexcept
        ORVANE_NONBLOCKING;

private:
    int order = 0;
    int numChannels = 0;
    const FieldKernels* kernels = nullptr;
    const float* sineTable = nullptr;
    // Field channel c into virtual speaker k: hearGains[k][c].
    alignas(64) float hearGains[maxChannels][fieldGainStride] {};
    unsigned char fieldChannels[maxOutputChannels] {};
    int heardChannels = 0; // the channels of the order the echoes hear
    // Virtual speaker k into field channel c: speakerGains[c][k]; the LFE is
    // not listed.
    alignas(64) float speakerGains[maxOutputChannels][fieldGainStride] {};
    unsigned char positionalSpeakers[maxChannels] {};
    int numPositional = 0;
};

} // namespace orvane
