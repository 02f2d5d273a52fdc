// Every mode on every layout, and the meters and display values the editor
// reads after each block.

#include "EngineTestHelpers.h"

#include <gtest/gtest.h>

#include <random>

using namespace orvane;
using namespace orvane::testing;

namespace
{
// The tests run a freshly prepared DelayEngine on impulses or seeded noise, block by block and in
// place, so each input worth comparing is copied first. They then hold the buffer and the values
// of display() against numbers worked out beforehand. display() is read right after the block it
// describes, because the next process call brings new values. The LFE, where the layout has one,
// must stay silent on the output and on the wet meters.
constexpr double rate = 48000.0;

// Settings that make each mode sound everywhere it can: channels echo on
// their own lines, sixteen taps ring the listener at ear level and above,
// a hundred particles fill the sphere.
EngineSettings everywhereSettings(int mode)
{
    auto s = spatialSettings(mode);
    for (auto& ch : s.channels)
        ch.feedback = 0.3;
    for (int j = 0; j < numTaps; ++j)
    {
        // The azimuth runs from -180 for tap 0 in steps of 22.5 to 157.5 for tap 15, so the ring
        // closes without a doubled direction. Even taps lie at ear level, odd ones at 60 degrees
        // to reach the height speakers.
        s.taps[j] = plainTap(5.0 + j, -180.0 + 22.5 * j, j % 2 == 0 ? 0.0 : 60.0);
        s.taps[j].feedback = 0.3;
        s.taps[j].routing = j % 5;
    }
    s.particleCount = 100;
    s.particleTime = 20.0;
    s.particlePanDiv = 180.0;
    s.particleFeedback = 0.5;
    s.airAmount = 0.5;
    return s;
}
} // namespace

TEST(EngineModes, EveryModeSoundsOnEveryLayoutAndNeverOnTheLfe)
{
    const LayoutKind kinds[] { mono, stereo, surround51, surround71, surround712, surround714 };
    for (int mode = 0; mode < 3; ++mode)
    {
        for (const auto kind : kinds)
        {
            const auto s = everywhereSettings(mode);
            DelayEngine engine;
            prepareWith(engine, rate, kind, s);
            const int n = channelCount(kind);
            const int lfe = lfeIndex(kind);
            AudioBuffer buffer(n, 4800);
            for (int c = 0; c < n; ++c)
                buffer[c][0] = 1.0f;

            for (int start = 0; start < 4800; start += 160)
            {
                // 30 blocks of 160 samples make up the 100 ms buffer. The LFE meters are checked
                // after each one, as a look at the end would miss a level in an earlier block.
                auto p = buffer.at(start);
                engine.process(p.data(), n, 160);
                if (lfe >= 0)
                {
                    ASSERT_EQ(engine.display().wetPeakDb[lfe], -240.0f) << mode << " " << kind;
                    ASSERT_EQ(engine.display().wetShare[lfe], 0.0f) << mode << " " << kind;
                }
            }

            for (int c = 0; c < n; ++c)
            {
                double energy = 0.0;
                for (float v : buffer[c])
                {
                    // This has to come before the energy check: an infinite sample would give an
                    // infinite energy and pass as "greater than 1e-6".
                    ASSERT_TRUE(std::isfinite(v)) << "mode " << mode << " kind " << kind << " channel " << c;
                    energy += static_cast<double>(v) * v;
                }
                // The LFE got an impulse too, so an energy of exactly 0 means its dry input is
                // gone as well as any echo. Without an LFE the index is negative and matches no
                // channel.
                if (c == lfe)
                    EXPECT_EQ(energy, 0.0) << "mode " << mode << " kind " << kind;
                else
                    EXPECT_GT(energy, 1e-6) << "mode " << mode << " kind " << kind << " channel " << channelName(kind, c);
            }
        }
    }
}

TEST(EngineMeters, TapWetSharesFollowTheLoudestChannel)
{
    // In stereo a tap hard left plays from L alone and one hard right from R
    // alone; the right one is 6 dB down.
    auto s = spatialSettings(1);
    s.taps[0] = plainTap(10.0, -90.0);
    s.taps[1] = plainTap(10.0, 90.0);
    s.taps[1].gain = -6.0205999132796239;
    DelayEngine engine;
    prepareWith(engine, rate, stereo, s);
    // The 10 ms echoes land at sample 480, inside the single block of 512 that the meters
    // describe.
    AudioBuffer buffer(2, 512);
    buffer[0][0] = 1.0f;
    buffer[1][0] = 1.0f;
    processAll(engine, buffer, 512);

    const auto& d = engine.display();
    const double all = std::sqrt(2.0); // "All" of two unit inputs
    EXPECT_NEAR(d.wetPeakDb[0], 20.0 * std::log10(all), 1e-4);
    EXPECT_NEAR(d.wetShare[0], 100.0f, 1e-4f);
    EXPECT_NEAR(d.wetShare[1], 50.0f, 1e-4f);
    // The total adds the channel peaks: 1.414 on L plus 0.707 on R is 2.121, or about 6.53 dB.
    EXPECT_NEAR(d.totalWetDb, 20.0 * std::log10(1.5 * all), 1e-4);
    EXPECT_EQ(d.activeTaps, 2);
    EXPECT_EQ(d.mode, 1);
    for (int c = 2; c < maxChannels; ++c)
        EXPECT_EQ(d.wetShare[c], 0.0f) << c;
}

TEST(EngineMeters, BypassMetersTheInputAsOutputWhileTheBlockValuesKeepUpdating)
{
    auto s = spatialSettings(2);
    s.bypass = true;
    s.taps[4] = plainTap(100.0, 0.0);
    DelayEngine engine;
    prepareWith(engine, rate, surround51, s);
    AudioBuffer buffer(6, 256);
    std::mt19937 random(2);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (int block = 0; block < 3; ++block)
    {
        for (auto& channel : buffer.data)
            for (auto& v : channel)
                v = noise(random) * 0.25f * static_cast<float>(block + 1);
        // process overwrites the buffer, so the input is kept for the comparison.
        const auto input = buffer.data;
        // The tap time reads 100, 101, 102 and the particle count 10, 11, 12 over the three
        // blocks, so a value left over from the block before would show.
        s.taps[4].time = 100.0 + block;
        s.particleCount = 10 + block;
        engine.setSettings(s);
        processAll(engine, buffer, 256);

        const auto& d = engine.display();
        EXPECT_EQ(buffer.data, input) << block;
        for (int c = 0; c < 6; ++c)
        {
            float peak = 0.0f;
            for (float v : input[static_cast<std::size_t>(c)])
                peak = std::max(peak, std::abs(v));
            EXPECT_NEAR(d.inputPeakDb[c], 20.0 * std::log10(peak), 1e-4) << c;
            EXPECT_EQ(d.outputPeakDb[c], d.inputPeakDb[c]) << c;
            EXPECT_EQ(d.wetPeakDb[c], -240.0f) << c;
        }
        EXPECT_EQ(d.totalWetDb, -240.0f);
        EXPECT_TRUE(d.bypassActive);
        EXPECT_EQ(d.tapTimesMs[4], 100.0 + block);
        EXPECT_EQ(d.activeParticles, 10 + block);
        EXPECT_EQ(d.activeTaps, 1);
    }
}
