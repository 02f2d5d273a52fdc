#pragma once

#include "DelayLine.h"

#include <algorithm>
#include <cmath>

namespace orvane
{

// The read state of one voice. With Doppler-free on, a change of delay time
// does not glide the read position (which bends the pitch) but crossfades from
// the old position to the new one, so both heads play at the original pitch.
// A line read as if its next write went to `index` (see DelayLine::readBehind).
struct DelayLineAt
{
    const DelayLine& line;
    int index;
    double read(double delay) const noexcept { return line.readBehind(index, delay); }
};

struct DopplerFreeReader
{
    // Steps smaller than this are ignored, so a target that wobbles by less
    // than half a sample never starts a crossfade.
    static constexpr double jumpThresholdSamples = 0.5;

    double position = 1.0;         // delay in samples being read now
    double previousPosition = 1.0; // delay being faded out
    float fade = 1.0f;             // 0..1, 1 when no crossfade runs

    void snapTo(double delay) noexcept
    {
        position = delay;
        previousPosition = delay;
        fade = 1.0f;
    }

    // Doppler-free off: the position follows the gliding delay directly.
    template <typename Line>
    double follow(const Line& line, double delay) noexcept
    {
        snapTo(delay);
        return line.read(delay);
    }

    // Doppler-free on: `delay` is the voice's target. A jump that arrives
    // during a running crossfade restarts it from the current head; the older
    // head is dropped.
    template <typename Line>
    double crossfade(const Line& line, double delay, float fadeIncrement) noexcept
    {
        if (std::abs(delay - position) > jumpThresholdSamples)
        {
            previousPosition = position;
            position = delay;
            fade = 0.0f;
        }
        if (fade < 1.0f)
            fade = std::min(fade + fadeIncrement, 1.0f);
        if (fade < 1.0f)
        {
            const double w = raisedCosine(fade);
            return line.read(previousPosition) * (1.0 - w) + line.read(position) * w;
        }
        return line.read(position);
    }

    // Equal-gain raised cosine: smooth at both ends, so the fade adds no click.
    static double raisedCosine(float fadeProgress) noexcept
    {
        constexpr double pi = 3.14159265358979323846;
        return 0.5 - 0.5 * std::cos(pi * static_cast<double>(fadeProgress));
    }
};

} // namespace orvane
