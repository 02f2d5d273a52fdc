#include "AmbisonicDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

using namespace orvane;

namespace
{
constexpr double pi = 3.14159265358979323846;

double legendre(int n, double x)
{
    double previous = 1.0, current = x;
    if (n == 0)
        return previous;
    for (int k = 2; k <= n; ++k)
    {
        const double next = ((2 * k - 1) * x * current - (k - 1) * previous) / k;
        previous = current;
        current = next;
    }
    return current;
}

double angleBetween(double az1, double el1, double az2, double el2)
{
    const auto unit = [](double az, double el) {
        const double a = az * pi / 180.0, e = el * pi / 180.0;
        return std::array<double, 3> { std::cos(e) * std::cos(a), std::cos(e) * std::sin(a), std::sin(e) };
    };
    const auto u = unit(az1, el1), v = unit(az2, el2);
    return std::clamp(u[0] * v[0] + u[1] * v[1] + u[2] * v[2], -1.0, 1.0);
}

double picked(const float* microphone, int order, double azimuth, double elevation)
{
    std::array<float, maxAmbisonicChannels> source {};
    encodeAmbisonic(order, azimuth, elevation, source.data());
    double sum = 0.0;
    for (int acn = 0; acn < ambisonicChannelsOf(order); ++acn)
        sum += (double) microphone[acn] * source[(size_t) acn];
    return sum;
}
} // namespace

// What a virtual microphone picks up from a source depends only on the angle
// between them, by the max-rE beam of its order: 1 on its axis, the sum of
// the weighted Legendre polynomials elsewhere. Random pairs of directions,
// every order.
TEST(AmbisonicDecoder, AMicrophoneHearsEveryDirectionByTheBeamOfItsOrder)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> azimuth(-180.0, 180.0), height(-1.0, 1.0);
    for (int order = 0; order <= maxAmbisonicOrder; ++order)
    {
        double weights[maxAmbisonicOrder + 1] {};
        maxReWeights(order, weights);
        double onAxis = 0.0;
        for (int n = 0; n <= order; ++n)
            onAxis += weights[n];
        for (int trial = 0; trial < 40; ++trial)
        {
            const double micAz = azimuth(random), micEl = std::asin(height(random)) * 180.0 / pi;
            const double srcAz = azimuth(random), srcEl = std::asin(height(random)) * 180.0 / pi;
            std::array<float, maxAmbisonicChannels> microphone {};
            virtualMicrophone(order, micAz, micEl, microphone.data());
            const double cosine = angleBetween(micAz, micEl, srcAz, srcEl);
            double beam = 0.0;
            for (int n = 0; n <= order; ++n)
                beam += weights[n] * legendre(n, cosine);
            EXPECT_NEAR(picked(microphone.data(), order, srcAz, srcEl), beam / onAxis, 1e-5) << "order " << order;
            EXPECT_NEAR(picked(microphone.data(), order, micAz, micEl), 1.0, 1e-5) << "on axis, order " << order;
        }
    }
    // The first order's weight, within 0.5 % of the exact max-rE one, 1 / sqrt(3).
    double first[2] {};
    maxReWeights(1, first);
    EXPECT_NEAR(first[1], 1.0 / std::sqrt(3.0), 0.003);
}

// Each speaker of the virtual 7.1.4 set hears its own direction most; the
// LFE hears nothing; every track order is heard through the same
// second-order beams, so nothing past them is heard. A wave from any
// direction reaches the feeds with about the power it has (the mean over
// the sphere exactly), so neither a direction nor the track's order changes
// how loud the echoes hear it.
TEST(AmbisonicDecoder, TheVirtualSpeakersHearEveryOrderAndDirectionAlike)
{
    const auto second = virtualSpeakerFeeds(2);
    for (int order : { 1, 2, 3, 7 })
    {
        const auto feeds = virtualSpeakerFeeds(order);
        EXPECT_EQ(feeds.order, std::min(order, 2));
        for (int c = 0; c < channelCount(surround714); ++c)
        {
            const auto speaker = speakerPosition(surround714, c);
            for (int acn = 0; acn < maxAmbisonicChannels; ++acn)
            {
                const bool heard = speaker.positional && acn < ambisonicChannelsOf(feeds.order);
                const float expected = ! heard ? 0.0f : order >= 2 ? second.gains[c][acn] : feeds.gains[c][acn];
                EXPECT_EQ(feeds.gains[c][acn], expected) << "speaker " << c << " ACN " << acn;
            }
            if (! speaker.positional)
                continue;
            const double own = picked(feeds.gains[c], order, speaker.azimuth, speaker.elevation);
            for (int other = 0; other < channelCount(surround714); ++other)
            {
                const auto elsewhere = speakerPosition(surround714, other);
                if (other != c && elsewhere.positional)
                {
                    EXPECT_LT(picked(feeds.gains[c], order, elsewhere.azimuth, elsewhere.elevation), own * 0.999)
                        << "speaker " << c << " hears speaker " << other << "'s direction as its own, order " << order;
                }
            }
        }
        // Area-weighted over a grid of the sphere; the extremes over the
        // upper half, where the speakers are.
        double weighted = 0.0, area = 0.0, lowest = 1e9, highest = 0.0;
        for (int elevation = -85; elevation <= 85; elevation += 10)
            for (int azimuth = -180; azimuth < 180; azimuth += 10)
            {
                double power = 0.0;
                for (const auto& row : feeds.gains)
                {
                    const double f = picked(row, order, azimuth, elevation);
                    power += f * f;
                }
                const double weight = std::cos(elevation * pi / 180.0);
                weighted += power * weight;
                area += weight;
                if (elevation > 0)
                    lowest = std::min(lowest, power), highest = std::max(highest, power);
            }
        EXPECT_NEAR(weighted / area, 1.0, 0.01) << "order " << order;
        EXPECT_GT(10.0 * std::log10(lowest), -0.5) << "order " << order;
        EXPECT_LT(10.0 * std::log10(highest), 1.6) << "order " << order;
    }
}
