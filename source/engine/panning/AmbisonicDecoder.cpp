#include "AmbisonicDecoder.h"

#include <algorithm>
#include <cmath>

namespace orvane
{

// Legendre polynomials of cos(137.9 degrees / (order + 1.51)), the max-rE
// weights as Zotter and Frank give them for three dimensions.
void maxReWeights(int order, double* weights) noexcept
{
    order = std::clamp(order, 0, maxAmbisonicOrder);
    const double x = std::cos(137.9 / (order + 1.51) * 3.14159265358979323846 / 180.0);
    weights[0] = 1.0;
    if (order >= 1)
        weights[1] = x;
    for (int n = 2; n <= order; ++n)
        weights[n] = ((2 * n - 1) * x * weights[n - 1] - (n - 1) * weights[n - 2]) / n;
}

void virtualMicrophone(int order, double azimuthDegrees, double elevationDegrees, float* gains) noexcept
{
    order = std::clamp(order, 0, maxAmbisonicOrder);
    double weights[maxAmbisonicOrder + 1] {};
    maxReWeights(order, weights);
    // SN3D harmonics: the sum over one degree of a direction's harmonics
    // times a source's is the Legendre polynomial of the angle between them,
    // 1 on axis; so on axis the beam's gain is the sum of the weights.
    double onAxis = 0.0;
    for (int n = 0; n <= order; ++n)
        onAxis += weights[n];
    encodeAmbisonic(order, azimuthDegrees, elevationDegrees, gains);
    for (int n = 0; n <= order; ++n)
        for (int acn = n * n; acn < (n + 1) * (n + 1); ++acn)
            gains[acn] = (float) (gains[acn] * weights[n] / onAxis);
}

VirtualSpeakerFeeds virtualSpeakerFeeds(int order) noexcept
{
    VirtualSpeakerFeeds feeds;
    feeds.order = hearingOrder(std::clamp(order, 0, maxAmbisonicOrder));
    for (int c = 0; c < channelCount(surround714); ++c)
    {
        const auto speaker = speakerPosition(surround714, c);
        if (speaker.positional)
            virtualMicrophone(feeds.order, speaker.azimuth, speaker.elevation, feeds.gains[c]);
    }
    // The feeds' power averaged over every direction: an SN3D harmonic of
    // degree n has a mean square of 1 / (2n + 1) over the sphere.
    double power = 0.0;
    for (const auto& row : feeds.gains)
        for (int n = 0; n <= feeds.order; ++n)
            for (int acn = n * n; acn < (n + 1) * (n + 1); ++acn)
                power += (double) row[acn] * row[acn] / (2 * n + 1);
    const double scale = power > 0.0 ? 1.0 / std::sqrt(power) : 0.0;
    for (auto& row : feeds.gains)
        for (auto& g : row)
            g = (float) (g * scale);
    return feeds;
}

} // namespace orvane
