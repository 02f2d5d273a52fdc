#pragma once

// The settings and input every engine benchmark shares, so the timed runs and
// the instruction counts measure the same work: all sixteen taps on and
// spread around the listener, 30 % feedback, air on, Float motion.
#include "DelayEngine.h"

#include <vector>

namespace bench
{
inline orvane::EngineSettings engineSettings(int mode, int particleCount)
{
    orvane::EngineSettings s;
    s.mode = mode;
    s.dryWet = 50.0;
    s.airAmount = 0.4;
    for (auto& ch : s.channels)
        ch.time = 350.0;
    for (int t = 0; t < orvane::numTaps; ++t)
    {
        s.taps[t].on = true;
        s.taps[t].time = 100.0 + 37.0 * t;
        s.taps[t].azimuth = -180.0 + 22.5 * t;
        s.taps[t].elevation = (t % 3) * 20.0;
        s.taps[t].feedback = 0.3;
    }
    s.particleCount = particleCount;
    s.particleFeedback = 0.3;
    s.motionType = 5; // Float: every voice moves, the costliest motion
    s.motionSpeed = 0.35;
    return s;
}

// A block of deterministic noise per channel, and the pointers the engine takes.
struct NoiseBlock
{
    std::vector<std::vector<float>> audio;
    std::vector<float*> pointers;

    NoiseBlock(int channels, int samples)
        : audio((size_t) channels, std::vector<float>((size_t) samples))
    {
        unsigned seed = 1;
        for (auto& ch : audio)
        {
            for (auto& x : ch)
                x = (float) ((seed = seed * 1664525u + 1013904223u) >> 8) / 16777216.0f - 0.5f;
            pointers.push_back(ch.data());
        }
    }
};
} // namespace bench
