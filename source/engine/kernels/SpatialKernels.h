#pragma once

// The block step of the voices panned over the speakers (taps, particles),
// run across voices: where the motion puts each voice this block, the pair of
// speakers it reaches on each ring, and the speaker ramps that head there, for
// a vector of 4, 8 or 16 voices at a time. One set per instruction set, picked
// with the voice kernels (see SimdTarget.h); every set gives the same bits.
#include "Layouts.h"
#include "Motion.h"
#include "Realtime.h"
#include "SimdTarget.h"

#include <cstdint>

namespace orvane
{

// A bank's voice arrays are padded to a whole number of the widest vectors.
constexpr int voiceLaneWidth = 16;
constexpr int paddedVoices(int voices)
{
    return (voices + voiceLaneWidth - 1) / voiceLaneWidth * voiceLaneWidth;
}

// A layout's speaker rings as the vector pan walks them.
struct PanRing
{
    int count = 0;
    float azimuth[maxChannels] {};
    // Degrees to the next speaker round the ring; 0 for a pair that spans
    // nothing, which no direction falls in.
    float span[maxChannels] {};
    int channel[maxChannels] {};
    int nextChannel[maxChannels] {}; // the channel of the next speaker round
};

struct PanRings
{
    PanRing ear, height;
    float heightElevation = 45.0f;
};

// A layout without rings (mono, stereo) as the vector pan weighs it: each
// positional speaker's unit vector, in channel order, and the sine table the
// voices' directions are turned into vectors with.
struct PanDirections
{
    int count = 0;
    int channel[maxChannels] {};
    float x[maxChannels] {}, y[maxChannels] {}, z[maxChannels] {};
    // The speaker of channel 0, which plays a voice no speaker faces; -1
    // when channel 0 is not positional.
    int fallback = -1;
    const float* sineTable = nullptr;
};

// A bank's voices for the block step, one array entry per voice.
struct VoiceLanes
{
    const float* phases;              // the voice's own phase, in cycles
    const std::uint32_t* phaseHashes; // its phase's share of Random's hash
    float* azimuth;                   // in: the voice's own direction,
    float* elevation;                 // out: where it sounds this block
};

// What the block does to a voice's ramps.
enum VoiceAim : unsigned char
{
    aimNone = 0,    // nothing: the voice does not run
    aimPan = 1,     // head for the direction panned
    aimSilence = 2, // head for silence
};

// The output channels a voice's ramp actually touches this block (gain or
// step not zero). A panned voice sounds on two to four speakers, so the
// sample loop walks those rather than all twelve.
struct LiveChannels
{
    int count = 0;
    unsigned char channels[maxChannels] {};

    void collect(unsigned reached, int numActive) noexcept ORVANE_NONBLOCKING;
    // The channels of a mask (one bit per channel), lowest first.
    void list(unsigned mask) noexcept ORVANE_NONBLOCKING
    {
        count = 0;
        for (unsigned m = mask; m != 0 && count < maxChannels; m &= m - 1)
            channels[count++] = static_cast<unsigned char>(__builtin_ctz(m));
    }
};

// Every voice's row of speaker ramps, and the speakers each one reaches.
// When `live` is given, the aim also lists each aimed voice's speakers
// among the active ones (one bit per channel), as LiveChannels::collect would.
struct RampRows
{
    float (*gains)[maxChannels];
    float (*steps)[maxChannels];
    unsigned* reached;
    LiveChannels* live = nullptr;
    unsigned activeChannels = 0;
};

// A turn of every voice's direction: the rotation (x right, y ahead, z up)
// as a matrix, row by row, and the sine table the directions are turned
// into vectors with.
struct DirectionTurn
{
    float m[3][3] { { 1.0f, 0.0f, 0.0f }, { 0.0f, 1.0f, 0.0f }, { 0.0f, 0.0f, 1.0f } };
    const float* sineTable = nullptr;
    // A turn about the vertical alone moves every azimuth by azimuthStep
    // degrees and no elevation: no vectors needed.
    bool aboutVertical = false;
    float azimuthStep = 0.0f;
};

struct SpatialKernels
{
    // The voices' directions for the block, in place: their own plus the
    // motion's offsets, the azimuth wrapped to [-180, 180), the elevation
    // held between ear level and the zenith. n is rounded up to the vector
    // width (the arrays are padded).
    void (*moveVoices)(const MotionClock& clock, const VoiceLanes& voices, int n) ORVANE_NONBLOCKING;
    // The voices' directions turned: azimuth and elevation of the rotated
    // unit vectors, to about 0.001 degrees, the azimuth in [-180, 180), the
    // elevation in [-90, 90]. n is rounded up to the vector width.
    void (*turnVoices)(const DirectionTurn& turn, const float* azimuth, const float* elevation, float* turnedAzimuth,
                       float* turnedElevation, int n) ORVANE_NONBLOCKING;
    // Pans every voice whose aim is aimPan over the rings (a pair on each,
    // faded from the ear ring to the height ring as it rises, unit power) and
    // heads its ramps there; aimSilence heads for silence; aimNone is left
    // alone. See aimRow for the ramps. Only the speakers a voice reaches or
    // heads for are aimed: every other one stands at 0 and stays there.
    void (*panOnRings)(const PanRings& rings, const VoiceLanes& voices, const unsigned char* aims, RampRows ramps,
                       int n, float rampLength, bool snap) ORVANE_NONBLOCKING;
    // As panOnRings, for a layout without rings: each speaker weighted by
    // the fourth power of the cosine of its angle to the voice, the weights
    // then brought to unit power; a voice that faces no speaker plays from
    // channel 0 (as Panner::pan gives them, in single precision).
    void (*panDirectional)(const PanDirections& speakers, const VoiceLanes& voices, const unsigned char* aims,
                           RampRows ramps, int n, float rampLength, bool snap) ORVANE_NONBLOCKING;
    // One voice's ramps toward a row of targets (a gain per channel, those
    // below -120 dB taken as silence), arriving after rampLength samples, or
    // at once when snapping. A speaker heading for silence that is already
    // there stops exactly at 0. Returns the speakers still reached (gain or
    // step not zero), one bit per channel.
    unsigned (*aimRow)(const float* targets, float* gains, float* steps, float rampLength, bool snap)
        ORVANE_NONBLOCKING;
};

const SpatialKernels& spatialKernels() noexcept;
const SpatialKernels& spatialKernelsFor(simd::Target target) noexcept;

} // namespace orvane
