#pragma once

// The channel voices on headphones with the listener's head turned. They
// play from the virtual front left and right speakers; as the head turns,
// those two speakers stay where they are in the room, so each one's row is
// panned again onto the twelve virtual speakers at its direction as the
// turned head hears it. With the head at rest (and the ramps home) nothing
// runs, and the rows are exactly the voices' own.

#include "Chunk.h"
#include "Layouts.h"
#include "Panner.h"
#include "Realtime.h"
#include "SpatialKernels.h"
#include "VoiceKernels.h"

#include <cmath>

namespace orvane
{

class TurnedChannelVoices
{
public:
    static constexpr int turnedRows = 2; // the virtual front left and right
    static constexpr int speakers = 12;

    void prepare() noexcept
    {
        panner.prepare(surround714);
        kernels = &voiceKernels();
        spatial = &spatialKernels();
        reset();
    }

    // Heads for the speakers the head turned by `turn` (null: at rest) hears
    // the two rows from, arriving after rampLength samples (or at once).
    void aim(const DirectionTurn* turn, int rampLength, bool snap) noexcept ORVANE_NONBLOCKING
    {
        if (turn == nullptr && ! engaged)
            return;
        float targets[turnedRows][maxChannels] {};
        if (turn == nullptr)
            for (int r = 0; r < turnedRows; ++r)
                targets[r][r] = 1.0f;
        else
            turnedSpeakerGains(*turn, targets);
        const float length = static_cast<float>(rampLength > 1 ? rampLength : 1);
        unsigned stillReached = 0;
        for (int r = 0; r < turnedRows; ++r)
        {
            const unsigned reached = spatial->aimRow(targets[r], gains[r], steps[r], length, snap);
            stillReached |= reached & ~(1u << r);
            live[r].list(reached);
        }
        // Home: each row on its own speaker alone, at unit gain.
        engaged = turn != nullptr || stillReached != 0 || ! arrivedHome();
        if (! engaged)
            reset();
    }

    // Chunk step: rows 0 and 1 of `wet` moved onto the speakers they reach.
    void run(float (*wet)[chunkStorage], int n) noexcept ORVANE_NONBLOCKING
    {
        if (! engaged)
            return;
        alignas(64) float rows[turnedRows][chunkStorage];
        for (int r = 0; r < turnedRows; ++r)
            for (int s = 0; s < n; ++s)
            {
                rows[r][s] = wet[r][s];
                wet[r][s] = 0.0f;
            }
        for (int r = 0; r < turnedRows; ++r)
            kernels->sumAndMix(rows[r], nullptr,
                               VoiceRamps { gains[r], steps[r], live[r].channels, live[r].count, &wet[0][0], chunkStorage },
                               n);
    }

    bool isEngaged() const noexcept { return engaged; }

    // Home at once: each row on its own speaker alone, at unit gain.
    void reset() noexcept ORVANE_NONBLOCKING
    {
        engaged = false;
        for (int r = 0; r < turnedRows; ++r)
        {
            for (int c = 0; c < maxChannels; ++c)
                gains[r][c] = steps[r][c] = 0.0f;
            gains[r][r] = 1.0f;
            live[r].list(1u << r);
        }
    }

private:
    // The virtual speakers rows 0 and 1 play from (front left, front right),
    // turned as the panned voices are, and their gains there.
    void turnedSpeakerGains(const DirectionTurn& turn, float (&targets)[turnedRows][maxChannels]) const noexcept
        ORVANE_NONBLOCKING
    {
        // The kernel turns whole vectors of directions.
        alignas(64) float azimuth[voiceLaneWidth] { -frontAzimuth, frontAzimuth };
        alignas(64) float elevation[voiceLaneWidth] {};
        alignas(64) float turnedAzimuth[voiceLaneWidth];
        alignas(64) float turnedElevation[voiceLaneWidth];
        spatial->turnVoices(turn, azimuth, elevation, turnedAzimuth, turnedElevation, turnedRows);
        for (int r = 0; r < turnedRows; ++r)
        {
            const SpeakerGains g = panner.pan(turnedAzimuth[r], turnedElevation[r]);
            for (int c = 0; c < speakers; ++c)
                targets[r][c] = g[static_cast<std::size_t>(c)];
        }
    }

    // A ramp home ends a rounding error from unit gain; within 1e-5 (0.0001
    // dB) it is taken as home, where the rows are passed on untouched.
    bool arrivedHome() const noexcept ORVANE_NONBLOCKING
    {
        for (int r = 0; r < turnedRows; ++r)
            if (std::abs(gains[r][r] - 1.0f) > 1e-5f)
                return false;
        return true;
    }

    // The front speakers of the 7.1.4 layout the channel voices play from.
    static constexpr float frontAzimuth = 30.0f;

    Panner panner;
    const VoiceKernels* kernels = nullptr;
    const SpatialKernels* spatial = nullptr;
    bool engaged = false;
    alignas(16) float gains[turnedRows][maxChannels] {};
    alignas(16) float steps[turnedRows][maxChannels] {};
    LiveChannels live[turnedRows];
};

} // namespace orvane
