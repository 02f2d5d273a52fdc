#pragma once

// The channel voices on headphones with the listener's head turned. They
// play from the virtual front left and right speakers; as the head turns,
// those two speakers stay where they are in the room, so each one's row is
// panned again onto the twelve virtual speakers at its direction as the
// turned head hears it. With the head at rest (and the ramps home) nothing
// runs, and the rows are exactly the voices' own.

#include "Chunk.h"
#include "HeadOrientation.h"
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

    // Heads for the speakers the turned head hears the two rows from (null:
    // the head at rest), arriving after rampLength samples (or at once).
    void aim(const HeadOrientation* head, int rampLength, bool snap) noexcept ORVANE_NONBLOCKING
    {
        if (head == nullptr && ! engaged)
            return;
        double m[3][3];
        head != nullptr ? head->inverse().toMatrix(m) : HeadOrientation {}.toMatrix(m);
        const float length = static_cast<float>(rampLength > 1 ? rampLength : 1);
        unsigned stillReached = 0;
        for (int r = 0; r < turnedRows; ++r)
        {
            float targets[maxChannels] {};
            if (head == nullptr)
                targets[r] = 1.0f;
            else
                turnedSpeakerGains(m, r, targets);
            reached[r] = spatial->aimRow(targets, gains[r], steps[r], length, snap);
            stillReached |= reached[r] & ~(1u << r);
            live[r].list(reached[r]);
        }
        // Home: each row on its own speaker alone, at unit gain.
        engaged = head != nullptr || stillReached != 0 || ! arrivedHome();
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
            reached[r] = 1u << r;
            live[r].list(reached[r]);
        }
    }

private:
    // The virtual speaker row r plays from (front left, front right), as the
    // head turned by m hears it.
    void turnedSpeakerGains(const double (&m)[3][3], int r, float* targets) const noexcept ORVANE_NONBLOCKING
    {
        const double azimuth = (r == 0 ? -frontAzimuth : frontAzimuth) / HeadOrientation::degreesPerRadian;
        const double v[3] { std::sin(azimuth), std::cos(azimuth), 0.0 };
        double t[3];
        for (int i = 0; i < 3; ++i)
            t[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
        const double turnedAzimuth = std::atan2(t[0], t[1]) * HeadOrientation::degreesPerRadian;
        const double turnedElevation = std::atan2(t[2], std::sqrt(t[0] * t[0] + t[1] * t[1])) * HeadOrientation::degreesPerRadian;
        const SpeakerGains g = panner.pan(turnedAzimuth, turnedElevation);
        for (int c = 0; c < speakers; ++c)
            targets[c] = g[static_cast<std::size_t>(c)];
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
    static constexpr double frontAzimuth = 30.0;

    Panner panner;
    const VoiceKernels* kernels = nullptr;
    const SpatialKernels* spatial = nullptr;
    bool engaged = false;
    alignas(16) float gains[turnedRows][maxChannels] {};
    alignas(16) float steps[turnedRows][maxChannels] {};
    unsigned reached[turnedRows] {};
    LiveChannels live[turnedRows];
};

} // namespace orvane
