#pragma once

// Speaker gains of one voice (a tap or a particle), glided linearly from the
// gains in use to new targets across one block, so that a direction computed
// once per block moves without steps.

#include "Layouts.h"

#include <algorithm>
#include <array>

namespace orvane
{

// One voice's row of the three gain arrays of a SpeakerGainRamps bank.
struct SpeakerGainRamp
{
    float* targets;
    float* steps;
    float* gains;

    // Per block: head for newTargets, arriving after numSamples samples.
    template <typename Gains>
    void setTargets(const Gains& newTargets, int numSamples) noexcept
    {
        const float length = static_cast<float>(std::max(numSamples, 1));
        for (int k = 0; k < maxChannels; ++k)
        {
            targets[k] = static_cast<float>(newTargets[k]);
            steps[k] = (targets[k] - gains[k]) / length;
        }
    }

    // Per block: head for silence.
    void setSilentTarget(int numSamples) noexcept
    {
        const float length = static_cast<float>(std::max(numSamples, 1));
        for (int k = 0; k < maxChannels; ++k)
        {
            targets[k] = 0.0f;
            steps[k] = -gains[k] / length;
        }
    }

    // Jump to the targets and stand still (the first block after prepare).
    void snap() noexcept
    {
        for (int k = 0; k < maxChannels; ++k)
        {
            gains[k] = targets[k];
            steps[k] = 0.0f;
        }
    }

    // Per sample, when the voice is silent: the gains still move on.
    void advance(int numChannels) noexcept
    {
        for (int k = 0; k < numChannels; ++k)
            gains[k] += steps[k];
    }

    // Per sample: move the gains on, then add the voice's signal to each
    // channel's wet sum with the new gain.
    void advanceAndMix(double signal, double* wet, int numChannels) noexcept
    {
        for (int k = 0; k < numChannels; ++k)
        {
            gains[k] += steps[k];
            wet[k] += static_cast<double>(gains[k]) * signal;
        }
    }
};

// The ramps of all voices of one kind, stored array by array so that the
// per-sample loop walks contiguous memory.
template <int Voices>
struct SpeakerGainRamps
{
    static constexpr int numVoices = Voices;

    float targets[static_cast<unsigned>(Voices)][maxChannels] {};
    float steps[static_cast<unsigned>(Voices)][maxChannels] {};
    float gains[static_cast<unsigned>(Voices)][maxChannels] {};

    SpeakerGainRamp operator[](int voice) noexcept
    {
        return { targets[voice], steps[voice], gains[voice] };
    }

    void snapAll() noexcept
    {
        for (int v = 0; v < Voices; ++v)
            (*this)[v].snap();
    }

    void clear() noexcept
    {
        for (int v = 0; v < Voices; ++v)
            for (int k = 0; k < maxChannels; ++k)
                targets[v][k] = steps[v][k] = gains[v][k] = 0.0f;
    }
};

} // namespace orvane
