// The design of a head on made-up sets, where the right answer is known:
// delays from the onsets, interpolated where no direction lies on a
// speaker, and each direction weighed by the share of the sphere it stands
// for.

#include "HeadDesign.h"
#include "SphereShares.h"
#include "SyntheticHead.h"
#include "VirtualSpeakers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

using namespace orvane::heads;
using namespace orvane::heads::testing;

namespace
{
double designedItd(const DesignedHead& head, int speaker)
{
    return head.delays[static_cast<std::size_t>(speaker) * 2 + leftEar]
           - head.delays[static_cast<std::size_t>(speaker) * 2 + rightEar];
}

double measuredItd(double azimuth, double elevation)
{
    return syntheticOnset(azimuth, elevation, leftEar) - syntheticOnset(azimuth, elevation, rightEar);
}
} // namespace

// Ear-level speakers at 0, +-30, +-150 lie on the 15-degree grid and take
// its onsets as they are; +-100 lies between 90 and 105, and the heights at
// 45 degrees between the rings at 30 and 60: both interpolated linearly, delays
// alike.
TEST(HeadDesign, DelaysComeFromTheOnsetsInterpolatedBetweenDirections)
{
    const auto load = designHead(syntheticHead());
    ASSERT_TRUE(load.ok) << load.message;
    for (int s = 0; s < virtualSpeakerCount; ++s)
    {
        const auto p = virtualSpeaker(s);
        if (! p.positional)
            continue;
        double expected = 0.0;
        if (p.elevation == 45.0)
            expected = (measuredItd(p.azimuth, 30.0) + measuredItd(p.azimuth, 60.0)) / 2.0;
        else if (std::abs(p.azimuth) == 100.0)
            expected = (measuredItd(p.azimuth < 0 ? -90.0 : 90.0, 0.0)
                        + 2.0 * measuredItd(p.azimuth < 0 ? -105.0 : 105.0, 0.0)) / 3.0;
        else
            expected = measuredItd(p.azimuth, p.elevation);
        EXPECT_NEAR(designedItd(load.head, s), expected, 1e-4) << p.name;
    }
}

TEST(HeadDesign, IsAPackedSetOfTwelveSpeakersWithTheEarliestDelayZero)
{
    const auto load = designHead(syntheticHead());
    ASSERT_TRUE(load.ok) << load.message;
    const auto& h = load.head;
    EXPECT_EQ(h.sampleRate, syntheticRate);
    EXPECT_EQ(h.length % 8, 0);
    EXPECT_LE(h.length, longestDesignedLength);
    ASSERT_EQ(h.taps.size(), static_cast<std::size_t>(virtualSpeakerCount * 2 * h.length));
    ASSERT_EQ(h.delays.size(), static_cast<std::size_t>(virtualSpeakerCount * 2));
    EXPECT_EQ(*std::min_element(h.delays.begin(), h.delays.end()), 0.0f);
    const int lfe = 3;
    for (int i = 0; i < 2 * h.length; ++i)
        EXPECT_EQ(h.taps[static_cast<std::size_t>(lfe * 2 * h.length + i)], 0.0f);
}

// A measured response longer than the cap is cut to it: a slowly decaying
// tail on every response would otherwise make the design as long as the
// measurement.
TEST(HeadDesign, ALongRingingResponseIsCutToTheLongestDesignedLength)
{
    auto head = syntheticHead();
    const int longer = 1024;
    std::vector<float> responses;
    for (int r = 0; r < head.directionCount() * 2; ++r)
    {
        const float* old = head.responses.data() + static_cast<std::size_t>(r) * syntheticLength;
        responses.insert(responses.end(), old, old + syntheticLength);
        for (int i = syntheticLength; i < longer; ++i)
            responses.push_back(0.2f * std::pow(0.995f, static_cast<float>(i)) * std::sin(0.3f * static_cast<float>(i)));
    }
    head.responses = responses;
    head.length = longer;
    const auto load = designHead(head);
    ASSERT_TRUE(load.ok) << load.message;
    EXPECT_EQ(load.head.length, longestDesignedLength);
}

// A grid crowded in front (200 extra directions within about 7 degrees of
// straight ahead, a third of all) must not make the front count for a third
// of the sphere: together the crowd stands for about its own area, between
// caps of 4 and 10 degrees round straight ahead (0.12 % and 0.76 % of the
// sphere), not the 32 % its count would give it.
TEST(HeadDesign, ACrowdedRegionWeighsAsMuchAsItsAreaNotItsCount)
{
    auto head = syntheticHead(10.0, 10.0);
    const int grid = head.directionCount();
    for (int i = 0; i < 200; ++i)
        addDirection(head, 5.0 * std::sin(i * 2.4), 5.0 * std::cos(i * 2.4) * std::sqrt(i / 200.0));
    const auto shares = sphereShares(head);
    EXPECT_NEAR(std::accumulate(shares.begin(), shares.end(), 0.0), 1.0, 1e-9);
    const double crowd = std::accumulate(shares.begin() + grid, shares.end(), 0.0);
    // What is counted is the sphere within the coverage limit of a measured
    // direction: down to -60 degrees from the lowest ring at -30, 93 % of it.
    const auto cap = [](double degrees) { return (1.0 - std::cos(degrees * std::acos(-1.0) / 180.0)) / 2.0 / 0.933; };
    EXPECT_GT(crowd, cap(4.0));
    EXPECT_LT(crowd, cap(10.0));
}
