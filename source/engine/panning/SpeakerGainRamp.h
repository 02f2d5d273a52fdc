#pragma once

// Speaker gains of voices (taps or particles), glided linearly from the gains
// in use toward new targets across one block, so that a direction computed
// once per block moves without steps. The block step aims them (see
// SpatialKernels.h); the sample step moves each gain on by its step.

#include "Layouts.h"

namespace orvane
{

// The ramps of all voices of one kind, stored array by array so that the
// per-sample loop walks contiguous memory. The targets are not kept: only the
// block step that aims the ramps reads them.
template <int Voices>
struct SpeakerGainRamps
{
    static constexpr int numVoices = Voices;

    float steps[static_cast<unsigned>(Voices)][maxChannels] {};
    float gains[static_cast<unsigned>(Voices)][maxChannels] {};

    void clear() noexcept
    {
        for (int v = 0; v < Voices; ++v)
            for (int k = 0; k < maxChannels; ++k)
                steps[v][k] = gains[v][k] = 0.0f;
    }
};

} // namespace orvane
