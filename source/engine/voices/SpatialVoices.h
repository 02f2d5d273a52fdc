#pragma once

// What taps and particles share as voices panned over the speakers: each
// voice's own phase of the motion, the direction it sounds at this block,
// and speaker ramps; the block step runs across the voices (see
// SpatialKernels.h) and the sample step walks only the speakers a voice
// reaches.
#include "AmbisonicOutput.h"
#include "Motion.h"
#include "Panner.h"
#include "Realtime.h"
#include "SpatialKernels.h"
#include "SpeakerGainRamp.h"
#include "VoiceTargets.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace orvane
{

// Speaker gains below -120 dB are silence. The panner gives a source sitting
// exactly on a speaker a neighbour gain of cos(pi / 2), about 6e-17, and a
// ramp down to 0 ends a rounding error away from it; either would keep a
// speaker in the sample loop, and in the output, for nothing.
constexpr float silentSpeakerGain = 1e-6f;

// Where the voices are panned from when the listener's head turns them.
struct TurnedLanes
{
    float* azimuth;
    float* elevation;
};

// The block step of the first n voices: moves them by the motion (and turns
// them, into `turned`, when the block's head turn asks), then heads
// each one's ramps as its aim says and lists the speakers each aimed voice
// reaches among the block's active ones (rows.live, which must be given). Layouts with rings pan across the voices;
// the others (mono, stereo) pan voice by voice with the directional law.
void aimVoices(const BlockContext& block, const SpatialKernels& kernels, const VoiceLanes& lanes,
               const unsigned char* aims, RampRows rows, int n, TurnedLanes turned) noexcept ORVANE_NONBLOCKING;

// A bank's panned voices, array by array.
template <int Voices>
struct PannedVoices
{
    // Array sizes: the voices, and the voices padded to whole vectors.
    static constexpr std::size_t numVoices = Voices;
    static constexpr std::size_t numLanes = paddedVoices(Voices);

    alignas(64) float phases[numLanes] {};
    alignas(64) std::uint32_t phaseHashes[numLanes] {};
    // The bank writes each voice's own direction before the block step; the
    // step leaves where the voice sounds this block, which the display shows.
    alignas(64) float azimuth[numLanes] {};
    alignas(64) float elevation[numLanes] {};
    // The directions as a turned head hears them, panned from on headphones.
    alignas(64) float turnedAzimuth[numLanes] {};
    alignas(64) float turnedElevation[numLanes] {};
    unsigned char aims[numLanes] {};
    SpeakerGainRamps<Voices> ramps;
    // Where the voices go on an Ambisonics track: a gain per field channel.
    FieldRamps<Voices> field;
    // The speakers each voice's ramp reaches (one bit per channel): gain or
    // step not zero. All others are 0.
    unsigned reached[numVoices] {};
    LiveChannels live[numVoices];
    const SpatialKernels* kernels = nullptr;

    void prepare() noexcept
    {
        kernels = &spatialKernels();
        for (int k = 0; k < Voices; ++k)
        {
            phases[k] = static_cast<float>(voicePhase(k));
            phaseHashes[k] = phaseHash(voicePhase(k));
        }
        clear();
    }

    void clear() noexcept
    {
        ramps.clear();
        field.clear();
        for (int k = 0; k < Voices; ++k)
            reached[k] = 0;
        for (auto& a : aims)
            a = aimNone;
    }

    // One voice's ramps back to silence at once, so the next use starts clean.
    void silence(int k) noexcept
    {
        reached[k] = 0;
        for (int c = 0; c < maxChannels; ++c)
            ramps.gains[k][c] = ramps.steps[k][c] = 0.0f;
        field.silence(k);
    }

    void aim(const BlockContext& block, int n) noexcept ORVANE_NONBLOCKING
    {
        const VoiceLanes lanes { phases, phaseHashes, azimuth, elevation };
        if (block.field != nullptr)
        {
            kernels->moveVoices(block.motion, lanes, n);
            field.rowsInUse = std::max(field.rowsInUse, block.field->channels());
            block.field->aim(azimuth, elevation, aims, fieldRows(), n, block.rampLength, block.snap);
            return;
        }
        aimVoices(block, *kernels, lanes, aims, RampRows { ramps.gains, ramps.steps, reached, live }, n,
                  TurnedLanes { turnedAzimuth, turnedElevation });
    }

    FieldRampRows fieldRows() noexcept { return { &field.gains[0][0], &field.steps[0][0] }; }
};

} // namespace orvane
