#include "EngineSettings.h"

#include <gtest/gtest.h>

using namespace orvane;

TEST(EngineSettings, DefaultsAreThoseOfAFreshInstance)
{
    const EngineSettings s;
    EXPECT_EQ(s.mode, 0);
    EXPECT_TRUE(s.lfeBypass);
    EXPECT_EQ(s.particleCount, 32);
    EXPECT_EQ(s.dryWet, 100.0);
    EXPECT_EQ(s.airAmount, 0.5);
    EXPECT_EQ(s.roomSize, 12.0);
    for (const auto& ch : s.channels)
    {
        EXPECT_TRUE(ch.active);
        EXPECT_EQ(ch.time, 250.0);
        EXPECT_EQ(ch.feedback, 0.35);
        EXPECT_EQ(ch.division, 2);
    }
    for (const auto& tap : s.taps)
    {
        EXPECT_FALSE(tap.on);
        EXPECT_EQ(tap.gain, -3.0);
        EXPECT_EQ(tap.distance, 0.25);
    }
}

TEST(EngineSettings, LinkAllCopiesOnlyChannelOnesTime)
{
    EngineSettings s;
    for (int c = 0; c < maxChannels; ++c)
    {
        s.channels[c].time = 100.0 + c;
        s.channels[c].gain = -1.0 * c;
        s.channels[c].division = c % 7;
    }
    applyLinkAll(s);
    EXPECT_EQ(s.channels[5].time, 105.0); // off: nothing changes

    s.linkAll = true;
    applyLinkAll(s);
    for (int c = 0; c < maxChannels; ++c)
    {
        EXPECT_EQ(s.channels[c].time, 100.0);
        EXPECT_EQ(s.channels[c].gain, -1.0 * c);
        EXPECT_EQ(s.channels[c].division, c % 7);
    }
}
