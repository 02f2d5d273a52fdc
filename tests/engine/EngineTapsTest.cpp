// Taps mode through the whole engine: where a tap's echo lands in space and
// time, how loud it is, what it hears, and how it moves and switches.

#include "EngineTestHelpers.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace orvane;
using namespace orvane::testing;

namespace
{
constexpr double rate = 48000.0;

// Runs `settings` in taps mode over an impulse on every channel.
AudioBuffer tapImpulseResponse(const EngineSettings& settings, LayoutKind kind, int numSamples, int blockSize = 256)
{
    DelayEngine engine;
    prepareWith(engine, rate, kind, settings);
    AudioBuffer buffer(channelCount(kind), numSamples);
    for (int c = 0; c < buffer.numChannels(); ++c)
        buffer[c][0] = 1.0f;
    processAll(engine, buffer, blockSize);
    return buffer;
}
} // namespace

TEST(EngineTaps, AnEchoLandsOnTheSpeakersOfItsDirectionAtItsTimeAndLevel)
{
    struct Case
    {
        LayoutKind kind;
        double azimuth, elevation;
        std::map<std::string, double> speakers; // every other channel stays silent
    };
    const double half = std::sqrt(0.5);
    const double halfPi = std::acos(-1.0) / 2.0;
    const Case cases[] {
        { surround51, 180.0, 0.0, { { "Ls", half }, { "Rs", half } } },
        { surround51, -30.0, 0.0, { { "L", 1.0 } } }, // exactly on L: Ls gets nothing at all
        { surround714, 0.0, 45.0, { { "Ltf", half }, { "Rtf", half } } },
        { surround712, 0.0, 45.0, { { "Lts", half }, { "Rts", half } } },
        // Between R at 30 and Rss at 100: six sevenths of the way.
        { surround71, 90.0, 0.0, { { "R", std::cos(6.0 / 7.0 * halfPi) }, { "Rss", std::sin(6.0 / 7.0 * halfPi) } } },
        { stereo, -90.0, 0.0, { { "L", 1.0 } } },
        { stereo, 180.0, 0.0, { { "L", 1.0 } } }, // nothing in front: L takes it
        { mono, 120.0, 30.0, { { "M", 1.0 } } },
    };
    for (const auto& c : cases)
    {
        auto s = spatialSettings(1);
        s.taps[5] = plainTap(10.0, c.azimuth, c.elevation); // 480 samples
        s.taps[5].gain = -3.0;
        s.taps[5].distance = 0.25; // -12 x 0.25^1.5 = -1.5 dB
        const auto out = tapImpulseResponse(s, c.kind, 1200);

        // "All" of an impulse on every channel: the positional count over its
        // square root.
        const double input = std::sqrt(static_cast<double>(countPositionalSpeakers(c.kind, channelCount(c.kind))));
        const double level = input * gainOfDb(-4.5);
        for (int ch = 0; ch < out.numChannels(); ++ch)
        {
            const auto it = c.speakers.find(channelName(c.kind, ch));
            const double expected = it == c.speakers.end() ? 0.0 : it->second * level;
            for (int i = 0; i < out.numSamples(); ++i)
            {
                const double want = i == 480 ? expected : 0.0;
                ASSERT_NEAR(out[ch][static_cast<std::size_t>(i)], want, 1e-6)
                    << "kind " << c.kind << " azimuth " << c.azimuth << " channel " << channelName(c.kind, ch)
                    << " sample " << i;
            }
        }
    }
}

TEST(EngineTaps, TimeFollowsTempoAndWallSnapAndDistanceLowersTheLevel)
{
    struct Case
    {
        double timeMs;
        bool tempoSync;
        int division, timing;
        double swing;
        bool wallSnap;
        double room, distance;
        double expectedMs, expectedDb;
    };
    const Case cases[] {
        { 20.0, false, 2, 0, 0.0, false, 12.0, 0.0, 20.0, 0.0 },
        { 20.0, false, 2, 0, 0.0, false, 12.0, 0.5, 20.0, -12.0 * std::pow(0.5, 1.5) },
        { 20.0, false, 2, 0, 0.0, false, 12.0, 1.0, 20.0, -12.0 },
        { 20.0, false, 2, 0, 0.0, true, 12.0, 0.25, 1000.0 * 7.0 / 343.0, -1.5 },  // 5 m off the wall: the near path
        { 50.0, false, 2, 0, 0.0, true, 12.0, 0.25, 1000.0 * 17.0 / 343.0, -1.5 }, // the far path
        { 20.0, false, 2, 0, 0.0, true, 1.0, 0.0, 1000.0 * 3.0 / 343.0, 0.0 },     // the smallest room is 3 m
        { 20.0, false, 2, 0, 0.0, true, 60.0, 0.0, 1000.0 * 40.0 / 343.0, 0.0 },   // the largest 40 m
        { 40.0, false, 2, 0, 0.0, true, 12.0, 1.0, 1000.0 * 18.0 / 343.0, -12.0 }, // offset held to half the room
        { 999.0, true, 3, 1, 0.0, false, 12.0, 0.0, 375.0, 0.0 },                  // 1/8 dotted at 120 bpm
        { 999.0, true, 4, 0, 100.0, false, 12.0, 0.0, 187.5, 0.0 },                // 1/16 with full swing
        { 999.0, true, 6, 0, 0.0, true, 12.0, 0.25, 1000.0 * 7.0 / 343.0, -1.5 },  // 31.25 ms, then snapped
        { 9000.0, false, 2, 0, 0.0, false, 12.0, 0.0, 5000.0, 0.0 },
    };
    for (const auto& c : cases)
    {
        auto s = spatialSettings(1);
        s.taps[3] = plainTap(c.timeMs, 0.0);
        s.taps[3].division = c.division;
        s.taps[3].timing = c.timing;
        s.taps[3].distance = c.distance;
        s.tempoSync = c.tempoSync;
        s.swing = c.swing;
        s.wallSnap = c.wallSnap;
        s.roomSize = c.room;

        DelayEngine engine;
        prepareWith(engine, rate, mono, s);
        const int echoAt = static_cast<int>(c.expectedMs * rate / 1000.0);
        AudioBuffer buffer(1, echoAt + 64);
        buffer[0][0] = 1.0f;
        processAll(engine, buffer, 4096);

        EXPECT_NEAR(engine.display().tapTimesMs[3], c.expectedMs, 1e-9) << c.timeMs << " ms, room " << c.room;
        const auto pulse = measurePulse(buffer[0], echoAt - 8, echoAt + 8);
        EXPECT_NEAR(pulse.centroid, c.expectedMs * rate / 1000.0, 1e-3) << c.timeMs << " ms, room " << c.room;
        EXPECT_NEAR(pulse.area, gainOfDb(c.expectedDb), 1e-6) << c.timeMs << " ms, distance " << c.distance;
    }
}

TEST(EngineTaps, ATapHearsOnlyItsRoutingSource)
{
    struct Case
    {
        LayoutKind kind;
        int routing;
        std::vector<std::string> heard; // each at 1 / sqrt(count)
    };
    const Case cases[] {
        { surround51, 5, { "R" } },                          // CH2
        { surround51, 7, {} },                               // CH4 is the LFE: never routed
        { stereo, 6, {} },                                   // CH3 does not exist in stereo
        { surround714, 20, { channelName(surround714, 11) } }, // held to CH12
        { surround51, -2, { "L", "R", "C", "Ls", "Rs" } },   // held to All, without the LFE
        { surround51, 1, { "L", "R", "C" } },                // Front
        { surround71, 2, { "Lss", "Rss" } },                 // Surround: the rear pair has no group of its own
        { surround714, 3, { "Ltf", "Rtf", "Ltr", "Rtr" } },  // Height
        { surround51, 3, {} },                               // no height speakers
        { stereo, 0, { "L", "R" } },
    };
    for (const auto& c : cases)
    {
        auto s = spatialSettings(1);
        // Straight ahead lands on C where there is one, on L and R in stereo.
        s.taps[0] = plainTap(10.0, 0.0);
        s.taps[0].routing = c.routing;

        // Input channel k sends its impulse at sample 20 k, so each echo
        // names the input it came from.
        DelayEngine engine;
        prepareWith(engine, rate, c.kind, s);
        const int n = channelCount(c.kind);
        AudioBuffer buffer(n, 1000);
        for (int k = 0; k < n; ++k)
            buffer[k][static_cast<std::size_t>(20 * k)] = 1.0f;
        processAll(engine, buffer, 128);

        const double weight = c.heard.empty() ? 0.0 : 1.0 / std::sqrt(static_cast<double>(c.heard.size()));
        for (int k = 0; k < n; ++k)
        {
            const bool heard = std::find(c.heard.begin(), c.heard.end(), channelName(c.kind, k)) != c.heard.end();
            double echo = 0.0; // summed over the speakers, which share it with unit power
            for (int ch = 0; ch < n; ++ch)
            {
                const double v = buffer[ch][static_cast<std::size_t>(480 + 20 * k)];
                echo += v * v;
            }
            EXPECT_NEAR(std::sqrt(echo), heard ? weight : 0.0, 1e-6)
                << "kind " << c.kind << " routing " << c.routing << " input " << channelName(c.kind, k);
        }
    }
}

TEST(EngineTaps, RepeatsScaleByTheFeedbackAndOnlyFarTapsLoseTheirHighs)
{
    struct Case
    {
        double feedback, expected, distance, airAmount;
        bool sharpRepeats;
    };
    const Case cases[] {
        { 0.5, 0.5, 0.0, 0.0, true },
        { 1.2, 0.95, 0.0, 0.0, true }, // held at 95 %
        { -0.1, 0.0, 0.0, 0.0, true },
        { 0.6, 0.6, 0.0, 1.0, true },  // at the listener: no air whatever the amount
        { 0.6, 0.6, 1.0, 1.0, false }, // far: every repeat darker, its area kept
    };
    for (const auto& c : cases)
    {
        auto s = spatialSettings(1);
        s.taps[9] = plainTap(10.0, 0.0);
        s.taps[9].feedback = c.feedback;
        s.taps[9].distance = c.distance;
        s.airAmount = c.airAmount;
        const auto out = tapImpulseResponse(s, mono, 2000);
        const double level = gainOfDb(-12.0 * std::pow(c.distance, 1.5));

        EXPECT_NEAR(out[0][480], level, 1e-6) << c.feedback; // the first echo is never filtered
        for (int pass = 2; pass <= 3; ++pass)
        {
            const int at = 480 * pass;
            const auto pulse = measurePulse(out[0], at - 4, at + 400);
            EXPECT_NEAR(pulse.area, level * std::pow(c.expected, pass - 1), 1e-4) << c.feedback << " pass " << pass;
            if (c.expected > 0.0)
            {
                EXPECT_EQ(std::abs(out[0][static_cast<std::size_t>(at)] - pulse.area) < 1e-6, c.sharpRepeats)
                    << c.feedback << " pass " << pass;
            }
        }
    }
}

TEST(EngineTaps, AnOffTapIsSilentButKeepsHearingAndStopsWithinOneBlock)
{
    auto s = spatialSettings(1);
    s.taps[2] = plainTap(100.0, -90.0); // 4800 samples, L in stereo
    s.taps[2].on = false;
    DelayEngine engine;
    prepareWith(engine, rate, stereo, s);
    AudioBuffer buffer(2, 12000);
    buffer[0][0] = 1.0f;    // heard while off
    buffer[0][4800] = 1.0f; // echoes at 9600, after the tap is off again

    processRange(engine, buffer, 0, 2400, 240);
    s.taps[2].on = true;
    engine.setSettings(s);
    processRange(engine, buffer, 2400, 7200, 240);
    s.taps[2].on = false;
    engine.setSettings(s);
    processRange(engine, buffer, 7200, 12000, 240);

    // Switched on 50 ms before its echo: the gain has glided 1 - e^(-50 / 15)
    // of the way, the speaker gains all of it.
    const double expected = std::sqrt(0.5) * (1.0 - std::exp(-50.0 / 15.0)); // "All" of one of two inputs
    for (int i = 0; i < 12000; ++i)
    {
        const double want = i == 4800 ? expected : 0.0;
        ASSERT_NEAR(buffer[0][static_cast<std::size_t>(i)], want, 2e-3) << i;
        ASSERT_EQ(buffer[1][static_cast<std::size_t>(i)], 0.0f) << i;
    }
    for (int i = 7440; i < 12000; ++i) // one block after switching off: nothing at all
        ASSERT_EQ(buffer[0][static_cast<std::size_t>(i)], 0.0f) << i;
}

TEST(EngineTaps, DisplayShowsTheEffectiveTimesOfAllTapsInEveryMode)
{
    auto s = spatialSettings(0);
    for (int j = 0; j < numTaps; ++j)
        s.taps[j].time = 10.0 * (j + 1);
    s.taps[7].time = -5.0;
    s.taps[7].on = true;
    DelayEngine engine;
    prepareWith(engine, rate, stereo, s);
    AudioBuffer buffer(2, 64);
    processAll(engine, buffer, 64);
    for (int j = 0; j < numTaps; ++j)
        EXPECT_EQ(engine.display().tapTimesMs[j], j == 7 ? 0.0 : 10.0 * (j + 1)) << j;
    EXPECT_EQ(engine.display().activeTaps, 1);
}

TEST(EngineTaps, MotionTurnsTheEchoAroundTheListener)
{
    // A steady input gives a steady echo whose spread over the speakers is
    // the tap's direction where each aim lands.
    auto s = spatialSettings(1);
    s.taps[0] = plainTap(5.0, 0.0); // phase 0: no offset of its own
    s.motionType = 1;               // rotate clockwise
    s.motionSpeed = 0.5;            // half a turn per second
    DelayEngine engine;
    prepareWith(engine, rate, surround51, s);
    AudioBuffer buffer(6, 48000);
    for (auto& channel : buffer.data)
        std::fill(channel.begin(), channel.end(), 0.25f);
    processAll(engine, buffer, 64);

    // The aim at 1 s lands on azimuth 180: the surround pair.
    const std::size_t last = 47999;
    const double level = 0.25 * std::sqrt(5.0) * std::sqrt(0.5);
    EXPECT_NEAR(buffer[channelOf(surround51, "Ls")][last], level, 1e-5);
    EXPECT_NEAR(buffer[channelOf(surround51, "Rs")][last], level, 1e-5);
    for (const char* name : { "L", "R", "C" })
        EXPECT_NEAR(buffer[channelOf(surround51, name)][last], 0.0, 1e-6) << name;
    // Half a second earlier it was on the right, between R and Rs.
    EXPECT_GT(buffer[channelOf(surround51, "R")][23999], 0.1f);
    EXPECT_GT(buffer[channelOf(surround51, "Rs")][23999], 0.1f);
    EXPECT_EQ(buffer[channelOf(surround51, "L")][23999], 0.0f);
}
