// Where and how loud the channel echoes land: timing at several rates,
// feedback, air absorption, link-all, tempo sync and wall snap.

#include "EngineTestHelpers.h"

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::testing;

namespace
{
// Runs a unit impulse on every channel through a stereo engine and returns
// the output.
AudioBuffer impulseResponse(const EngineSettings& settings, double sampleRate, int numSamples, int blockSize,
                            LayoutKind kind = stereo, int numChannels = 2)
{
    DelayEngine engine;
    prepareWith(engine, sampleRate, kind, settings);
    AudioBuffer buffer(numChannels, numSamples);
    for (int c = 0; c < numChannels; ++c)
        buffer[c][0] = 1.0f;
    processAll(engine, buffer, blockSize);
    return buffer;
}

// Everything but sample `at` is exactly zero; returns the value at `at`.
::testing::AssertionResult isSingleEcho(const std::vector<float>& x, int at, double expected, double tolerance)
{
    // The comparison with zero is exact: even a tiny residue beside the echo fails. The index at
    // must lie inside x.
    for (int i = 0; i < static_cast<int>(x.size()); ++i)
        if (i != at && x[static_cast<std::size_t>(i)] != 0.0f)
            return ::testing::AssertionFailure() << "sample " << i << " is " << x[static_cast<std::size_t>(i)];
    if (std::abs(x[static_cast<std::size_t>(at)] - expected) > tolerance)
        return ::testing::AssertionFailure() << "echo is " << x[static_cast<std::size_t>(at)] << ", not " << expected;
    return ::testing::AssertionSuccess();
}

// Mean squared first difference over mean square: falls as a signal darkens.
double brightness(const std::vector<float>& x, int from, int to)
{
    // from must be at least 1, since each step also reads the sample before it.
    double diff = 0.0, energy = 0.0;
    for (int i = from; i < to; ++i)
    {
        const double d = static_cast<double>(x[static_cast<std::size_t>(i)]) - x[static_cast<std::size_t>(i - 1)];
        diff += d * d;
        energy += static_cast<double>(x[static_cast<std::size_t>(i)]) * x[static_cast<std::size_t>(i)];
    }
    // Dividing by the energy removes the level, so repeats of different loudness can be compared.
    // A lone unit impulse has differences 1 and -1 and energy 1, which gives 2; a constant signal
    // gives 0.
    return diff / energy;
}
} // namespace

// The expected sample is time multiplied by rate: 250 ms at 44100 Hz is 11025. Block sizes such as
// 7 and 1000 do not divide the delay, so the echo also has to land correctly in the middle of a
// block.
TEST(EngineEcho, FirstEchoLandsOnTheRightSampleWithTheChannelGain)
{
    struct Case { double rate, timeMs, gainDb; int block, expectedSample; };
    const Case cases[] {
        { 44100.0, 250.0, 0.0, 512, 11025 },
        { 48000.0, 10.0, -6.0, 64, 480 },
        { 96000.0, 100.0, -12.0, 1000, 9600 },
        { 192000.0, 2.5, 6.0, 7, 480 },
        { 48000.0, 0.0, 0.0, 32, 1 },            // 0 ms reads one sample back
        { 48000.0, 5000.0, -3.0, 4096, 240000 }, // the longest time
    };
    for (const auto& c : cases)
    {
        auto s = plainEchoSettings(c.timeMs);
        for (auto& ch : s.channels)
            ch.gain = c.gainDb;
        const auto out = impulseResponse(s, c.rate, c.expectedSample + 100, c.block);
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_TRUE(isSingleEcho(out[ch], c.expectedSample, gainOfDb(c.gainDb), 1e-6))
                << c.rate << " Hz, " << c.timeMs << " ms, channel " << ch;
    }
}

TEST(EngineEcho, SilencedChannelsGiveNoEchoButKeepTheirLineRunning)
{
    struct Case { double gainDb; bool active; };
    for (const auto c : { Case { -99.0, true }, Case { -120.0, true }, Case { 0.0, false } })
    {
        auto s = plainEchoSettings(20.0); // 960 samples
        s.channels[0].gain = c.gainDb;
        s.channels[0].active = c.active;
        s.channels[0].feedback = 0.5;

        DelayEngine engine;
        prepareWith(engine, 48000.0, stereo, s);
        AudioBuffer buffer(2, 5000);
        buffer[0][0] = 1.0f;
        // Echoes are due at samples 960 and 1920 in this stretch, so the exact zeros below come
        // from the silenced channel, not from a lack of signal.
        processRange(engine, buffer, 0, 2000, 100);
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ(buffer[0][static_cast<std::size_t>(i)], 0.0f) << c.gainDb << " " << c.active << " " << i;

        // Switched back on, the repeats that kept circulating are heard: the
        // fifth (0.5^4) arrives 2801 gain-smoother steps (15 ms) later.
        s.channels[0].gain = 0.0;
        s.channels[0].active = true;
        engine.setSettings(s);
        processRange(engine, buffer, 2000, 5000, 100);
        // Sample 2000 is the first smoothing step and 4800 the 2801st; 15 ms at 48 kHz is 720
        // samples. The gain has then reached about 0.98, so 0.0625 reads as about 0.0612.
        const double expected = 0.0625 * (1.0 - std::exp(-2801.0 / 720.0));
        EXPECT_NEAR(buffer[0][4800], expected, 1e-4) << c.gainDb << " " << c.active;
    }
}

// The channel gain acts outside the loop: with feedback 0.5 and -6 dB the repeats are 0.501,
// 0.251, 0.125. Feedback above 0.95 is cut to that, so repeats still die away, and negative
// feedback acts as 0, which leaves the first echo alone.
TEST(EngineEcho, FeedbackScalesEveryRepeatAndIsHeldAt95Percent)
{
    struct Case { double feedback, perRepeat; };
    for (const auto c : { Case { 0.5, 0.5 }, Case { 0.95, 0.95 }, Case { 1.3, 0.95 }, Case { -0.2, 0.0 } })
    {
        auto s = plainEchoSettings(2.5); // 120 samples at 48 kHz
        for (auto& ch : s.channels)
        {
            ch.feedback = c.feedback;
            ch.gain = -6.0;
        }
        const auto out = impulseResponse(s, 48000.0, 1200, 256);
        double expected = gainOfDb(-6.0);
        for (int repeat = 1; repeat < 10; ++repeat, expected *= c.perRepeat)
            EXPECT_NEAR(out[0][static_cast<std::size_t>(120 * repeat)], expected, 1e-5) << c.feedback << " repeat " << repeat;
    }
}

TEST(EngineEcho, WithAirEveryRepeatIsDarkerAndTheFirstEchoIsUntouched)
{
    auto s = plainEchoSettings(1000.0);
    s.airAmount = 1.0;
    for (auto& ch : s.channels)
        ch.feedback = 0.9;
    const int period = 48000;
    const auto out = impulseResponse(s, 48000.0, 5 * period, 512);

    // A tolerance of 0 demands exactly 1.0: air acts on what goes round the loop, so the first
    // pass stays bit-exact.
    EXPECT_TRUE(isSingleEcho(std::vector<float>(out[0].begin(), out[0].begin() + period + 1000), period, 1.0, 0.0));

    // The untouched echo is one unit impulse, so this starts at 2 and the second repeat must come
    // out below 1.6.
    double previous = brightness(out[0], period - 10, period + 1000);
    for (int repeat = 2; repeat <= 4; ++repeat)
    {
        const double b = brightness(out[0], repeat * period - 10, repeat * period + 4000);
        EXPECT_LT(b, 0.8 * previous) << "repeat " << repeat;
        previous = b;
    }
}

TEST(EngineEcho, LinkAllDelaysEveryChannelByChannelOnesTime)
{
    for (const bool linked : { true, false })
    {
        auto s = plainEchoSettings(0.0);
        // Channel c gets 10 (c + 1) ms, a step of 480 samples at 48 kHz; the last of the eight is
        // due at 3840, well within the 6000 rendered.
        for (int c = 0; c < maxChannels; ++c)
            s.channels[c].time = 10.0 * (c + 1);
        s.linkAll = linked;
        const auto out = impulseResponse(s, 48000.0, 6000, 128, surround71, 8);
        for (int c = 0; c < 8; ++c)
        {
            if (c == 3)
                continue; // the LFE carries no echo
            const int expected = linked ? 480 : 480 * (c + 1);
            EXPECT_TRUE(isSingleEcho(out[c], expected, 1.0, 1e-6)) << "linked " << linked << ", channel " << c;
        }
    }
}

TEST(EngineEcho, TempoSyncUsesEachChannelsDivisionWithSwing)
{
    struct Case { double bpm; int division, timing; double swing, expectedMs; };
    // A quarter note (division 2) lasts 60000 / bpm ms. Timing 1 multiplies by 1.5 and timing 2 by
    // 2/3; swing 100 stretches the sixteenth by half. The last row is 250 ms * 2/3 * 1.25, about
    // 208.33 ms or 10000 samples.
    const Case cases[] {
        { 120.0, 2, 0, 0.0, 500.0 },
        { 120.0, 4, 0, 100.0, 187.5 },
        { 120.0, 3, 1, 0.0, 375.0 },
        { 240.0, 2, 2, 50.0, 250.0 * 2.0 / 3.0 * 1.25 },
    };
    for (const auto& c : cases)
    {
        auto s = plainEchoSettings(1234.0); // ignored under tempo sync
        s.tempoSync = true;
        s.bpm = c.bpm;
        s.swing = c.swing;
        s.channels[0].division = c.division;
        s.channels[0].timing = c.timing;
        s.channels[1].division = 0; // 1/1: the other channel keeps its own
        const auto out = impulseResponse(s, 48000.0, 24100, 512);

        const double expectedSamples = c.expectedMs * 48.0;
        const int at = static_cast<int>(expectedSamples);
        // The pulse is measured around its expected place and judged by centre and area, so an
        // echo spread over neighbouring samples is still located.
        const auto pulse = measurePulse(out[0], at - 10, at + 10);
        EXPECT_NEAR(pulse.centroid, expectedSamples, 1e-3) << c.bpm << " " << c.division;
        EXPECT_NEAR(pulse.area, 1.0, 1e-5) << c.bpm << " " << c.division;
        // Even at 240 bpm a whole note lasts 1000 ms, 48000 samples, and the test renders 24100.
        const auto whole = measurePulse(out[1], 0, 24100);
        EXPECT_EQ(whole.area, 0.0) << "a whole note at " << c.bpm << " bpm lies beyond the test";
    }
}

TEST(EngineEcho, WallSnapPutsEveryChannelOnTheRoomsReflection)
{
    struct Case { double rate, room; double timeMs; };
    // The first two rows differ in the set time alone and expect the same echo, so the set time
    // must have no influence.
    const Case cases[] {
        { 48000.0, 12.0, 10.0 },   // 34.99 ms
        { 48000.0, 12.0, 4000.0 },
        { 44100.0, 1.0, 250.0 },   // rooms below 3 m act as 3 m
        { 96000.0, 40.0, 250.0 },
    };
    for (const auto& c : cases)
    {
        auto s = plainEchoSettings(c.timeMs);
        s.wallSnap = true;
        s.roomSize = c.room;
        // The delay is the room size divided by 343 m/s: 12 m gives about 1679.3 samples at 48
        // kHz. That falls between samples, hence the centroid below.
        const double expectedSamples = std::clamp(c.room, 3.0, 40.0) / 343.0 * c.rate;
        const auto out = impulseResponse(s, c.rate, static_cast<int>(expectedSamples) + 100, 333);
        const auto pulse = measurePulse(out[1], 0, out.numSamples());
        EXPECT_NEAR(pulse.centroid, expectedSamples, 1e-3) << c.room << " m at " << c.rate;
        EXPECT_NEAR(pulse.area, 1.0, 1e-5) << c.room << " m at " << c.rate;
    }
}
