#include "EngineSettings.h"
#include "EngineTestHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <new>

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

// The engine recognises settings handed over again by their values alone:
// two snapshots made in memory filled differently, whose bytes between
// fields differ, are the same; a change of any one value, down to the sign
// of a zero, is not.
TEST(EngineSettings, ARepeatIsRecognisedWhateverLiesBetweenTheFields)
{
    alignas(EngineSettings) unsigned char zeros[sizeof(EngineSettings)];
    alignas(EngineSettings) unsigned char ones[sizeof(EngineSettings)];
    std::memset(zeros, 0x00, sizeof zeros);
    std::memset(ones, 0xFF, sizeof ones);
    const auto* a = new (zeros) EngineSettings;
    auto* b = new (ones) EngineSettings;
    ASSERT_NE(std::memcmp(zeros, ones, sizeof zeros), 0) << "the two differ in the bytes between fields";
    EXPECT_TRUE(sameSettings(*a, *b));

    const std::function<void(EngineSettings&)> changes[] = {
        [](EngineSettings& s) { s.mode = 2; },
        [](EngineSettings& s) { s.channels[11].active = false; },
        [](EngineSettings& s) { s.channels[3].timing = 1; },
        [](EngineSettings& s) { s.taps[15].distance = 0.5; },
        [](EngineSettings& s) { s.taps[0].on = true; },
        [](EngineSettings& s) { s.taps[7].azimuth = -0.0; },
        [](EngineSettings& s) { s.headphones = true; },
        [](EngineSettings& s) { s.particleCount = 33; },
    };
    EngineSettings before = *a;
    for (std::size_t i = 0; i < std::size(changes); ++i)
    {
        EngineSettings after = before;
        changes[i](after);
        EXPECT_FALSE(sameSettings(before, after)) << "change " << i;
        changes[i](*b);
        EXPECT_TRUE(sameSettings(after, *b)) << "change " << i;
        before = after;
    }
}

namespace
{
// Noise on every channel, the same for both engines.
void fillNoise(orvane::testing::AudioBuffer& buffer, unsigned seed)
{
    for (auto& channel : buffer.data)
        for (auto& x : channel)
            x = static_cast<float>((seed = seed * 1664525u + 1013904223u) >> 8) / 16777216.0f - 0.5f;
}
} // namespace

// The engine skips the work that follows from the settings alone while they
// stand still. An engine made to work everything out again every block (other
// settings, then the real ones, before each block) must sound exactly like
// one handed the settings only when they change, through mode switches,
// taps switched on and off, wall snap, Doppler-free, a reset and a prepare.
TEST(EngineSettings, SettingsThatStandStillSoundAsIfWorkedOutEveryBlock)
{
    using namespace orvane::testing;
    constexpr int block = 64;
    EngineSettings s;
    s.airAmount = 0.5;
    s.lowCut = 120.0;
    s.motionType = 5;
    s.motionSpeed = 0.4;
    for (int t = 0; t < numTaps; ++t)
    {
        s.taps[t].on = t % 3 != 0;
        s.taps[t].time = 40.0 + 11.0 * t;
        s.taps[t].azimuth = -170.0 + 21.0 * t;
        s.taps[t].feedback = 0.4;
    }
    s.particleCount = 24;

    struct Step { int atBlock; void (*change)(EngineSettings&); };
    const Step script[] {
        { 0, [](EngineSettings& x) { x.mode = 0; } },
        { 40, [](EngineSettings& x) { x.mode = 1; } },
        { 70, [](EngineSettings& x) { x.taps[4].on = ! x.taps[4].on; x.channels[2].feedback = 0.7; } },
        { 100, [](EngineSettings& x) { x.mode = 2; x.dopplerFree = true; } },
        { 130, [](EngineSettings& x) { x.particleTime = 180.0; x.wallSnap = true; } },
        { 160, [](EngineSettings& x) { x.mode = 0; x.dopplerFree = false; x.highCut = 6000.0; } },
        { 200, [](EngineSettings& x) { x.mode = 1; x.kill = true; } },
        { 220, [](EngineSettings& x) { x.kill = false; } },
    };

    DelayEngine everyBlock, onChange;
    for (auto* engine : { &everyBlock, &onChange })
        engine->prepare(48000.0, block, surround714);
    AudioBuffer a(12, 260 * block), b(12, 260 * block);
    fillNoise(a, 7);
    fillNoise(b, 7);
    for (int k = 0; k < 260; ++k)
    {
        bool changed = false;
        for (const auto& step : script)
            if (step.atBlock == k)
            {
                step.change(s);
                changed = true;
            }
        if (k == 120)
            for (auto* engine : { &everyBlock, &onChange })
                engine->reset();
        if (k == 180)
            for (auto* engine : { &everyBlock, &onChange })
                engine->prepare(48000.0, block, surround714);
        EngineSettings other = s;
        other.lowCut += 1.0;
        everyBlock.setSettings(other);
        everyBlock.setSettings(s);
        if (changed)
            onChange.setSettings(s);
        onChange.setSettings(s); // the same settings again move nothing
        auto pa = a.at(k * block), pb = b.at(k * block);
        everyBlock.process(pa.data(), 12, block);
        onChange.process(pb.data(), 12, block);
    }
    for (int c = 0; c < 12; ++c)
        ASSERT_TRUE(a[c] == b[c]) << "channel " << c;
}
