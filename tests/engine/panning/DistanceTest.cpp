/*
 * Checks how a tap's distance turns into attenuation, in decibels and as a gain, and into a wall
 * offset in metres.
 */
#include "Distance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace orvane;

TEST(Distance, AttenuationAndWallOffset)
{
    struct Case
    {
        double distance, attenuationDb, wallOffset;
    };
    // Between 0 and 1 the rows follow -12 * d^1.5 dB and 20 * d metres: 0.25^1.5 is 0.125, so -1.5
    // dB and 5 m. Beyond 1 the end values hold; negative and NaN count as 0.
    const Case cases[] {
        { 0.0, 0.0, 0.0 },
        { 0.25, -1.5, 5.0 },
        { 0.5, -12.0 * std::pow(0.5, 1.5), 10.0 }, // 4.24 dB quieter
        { 1.0, -12.0, 20.0 },
        { 3.0, -12.0, 20.0 },
        { -0.5, 0.0, 0.0 },
        { std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0 },
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR(distanceAttenuationDb(c.distance), c.attenuationDb, 1e-12) << c.distance;
        EXPECT_NEAR(20.0 * std::log10(distanceAttenuation(c.distance)), c.attenuationDb, 1e-12) << c.distance;
        EXPECT_DOUBLE_EQ(wallOffsetMetres(c.distance), c.wallOffset) << c.distance;
    }
    EXPECT_NEAR(distanceAttenuationDb(0.5), -4.2426, 1e-4);
}
