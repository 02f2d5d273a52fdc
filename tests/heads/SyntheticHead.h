#pragma once

// A made-up head for the checks and the design to be tried on: rings of
// directions, each ear's response a short click arriving as a spherical
// head's would (0.66 ms apart beside it), in whole samples, so where a
// design puts each onset is known exactly.

#include "MeasuredHead.h"

#include <cmath>

namespace orvane::heads::testing
{

constexpr double syntheticRate = 48000.0;
constexpr int syntheticLength = 64;
constexpr int syntheticArrival = 24; // samples, at either ear when the source is ahead

// Half the interaural delay, in whole samples: left ear later for a source
// on the right (positive azimuth).
inline int halfDelaySamples(double azimuth, double elevation)
{
    const double toRadians = std::acos(-1.0) / 180.0;
    return static_cast<int>(std::lround(0.33e-3 * syntheticRate * std::sin(azimuth * toRadians)
                                        * std::cos(elevation * toRadians)));
}

inline int syntheticOnset(double azimuth, double elevation, int ear)
{
    const int half = halfDelaySamples(azimuth, elevation);
    return syntheticArrival + (ear == leftEar ? half : -half);
}

inline void addDirection(MeasuredHead& head, double azimuth, double elevation)
{
    head.directions.push_back({ azimuth, elevation });
    for (int ear : { leftEar, rightEar })
    {
        const auto start = head.responses.size();
        head.responses.resize(start + syntheticLength, 0.0f);
        const auto at = start + static_cast<std::size_t>(syntheticOnset(azimuth, elevation, ear));
        head.responses[at] = 1.0f;
        head.responses[at + 1] = -0.5f;
        head.responses[at + 2] = 0.25f;
        head.delays.push_back(0.0f);
    }
}

// Rings every `ringStep` degrees from -30 up to the zenith, a direction every
// `azimuthStep` degrees on each (one at the zenith).
inline MeasuredHead syntheticHead(double ringStep = 30.0, double azimuthStep = 15.0)
{
    MeasuredHead head;
    head.name = "made-up.sofa";
    head.sampleRate = syntheticRate;
    head.length = syntheticLength;
    for (double elevation = -30.0; elevation < 90.0; elevation += ringStep)
        for (double azimuth = -180.0; azimuth < 180.0; azimuth += azimuthStep)
            addDirection(head, azimuth, elevation);
    addDirection(head, 0.0, 90.0);
    return head;
}

} // namespace orvane::heads::testing
