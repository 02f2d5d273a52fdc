// Ducking through the whole engine: bursts of noise well above the threshold
// turn the echoes down by the depth, the gaps bring them back over the
// recovery time, every channel of the wet signal by one gain, and the dry
// path never.

#include "EngineTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvane;
using namespace orvane::testing;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;
constexpr int burstOn = 24000, burstOff = 48000; // 0.5 s on, 1 s off

// Uniform noise in bursts on every channel; on each channel the mean square
// of the given summed level (in dB) spread over `heard` channels.
AudioBuffer noiseBursts(int channels, int heard, double summedDb, int length)
{
    AudioBuffer buffer(channels, length);
    const double amplitude = std::sqrt(3.0 * std::pow(10.0, summedDb / 10.0) / heard);
    unsigned state = 12345u;
    for (int i = 0; i < length; ++i)
    {
        const bool on = i % (burstOn + burstOff) < burstOn;
        for (int c = 0; c < channels; ++c)
        {
            state = state * 1664525u + 1013904223u;
            const double u = static_cast<double>(state >> 8) / 16777216.0 * 2.0 - 1.0;
            buffer[c][static_cast<std::size_t>(i)] = on ? static_cast<float>(amplitude * u) : 0.0f;
        }
    }
    return buffer;
}

AudioBuffer render(LayoutKind kind, const EngineSettings& s, AudioBuffer buffer)
{
    DelayEngine engine;
    prepareWith(engine, rate, kind, s);
    processAll(engine, buffer, block);
    return buffer;
}

double energy(const std::vector<float>& x, int from, int to)
{
    double sum = 0.0;
    for (int i = from; i < to; ++i)
        sum += static_cast<double>(x[static_cast<std::size_t>(i)]) * x[static_cast<std::size_t>(i)];
    return sum;
}

// The ducked signal's level against the plain one's over [from, to), in dB.
double gainDb(const std::vector<float>& ducked, const std::vector<float>& plain, int from, int to)
{
    return 10.0 * std::log10(energy(ducked, from, to) / energy(plain, from, to));
}

// Echoes of 100 ms that repeat, so they sound through the gaps too.
EngineSettings repeatingEcho()
{
    EngineSettings s = plainEchoSettings(100.0);
    for (auto& ch : s.channels)
        ch.feedback = 0.7;
    return s;
}

EngineSettings ducked(EngineSettings s, double recoveryMs)
{
    s.duckThreshold = -24.0;
    s.duckDepth = -12.0;
    s.duckRecovery = recoveryMs;
    return s;
}
} // namespace

TEST(EngineDucking, BurstsDuckTheEchoesByTheDepthAndTheGapsRecoverOverTheRecoveryTime)
{
    const int length = 2 * (burstOn + burstOff);
    const AudioBuffer input = noiseBursts(2, 2, -4.0, length);
    const auto plain = render(stereo, repeatingEcho(), input);
    for (const double recoveryMs : { 100.0, 250.0, 800.0 })
    {
        SCOPED_TRACE(recoveryMs);
        const auto out = render(stereo, ducked(repeatingEcho(), recoveryMs), input);
        for (int c = 0; c < 2; ++c)
        {
            // Down while each burst lasts (its echoes come 100 ms in), and
            // the second burst's, over the first's repeats, within 5 ms.
            for (const int start : { 0, burstOn + burstOff })
                EXPECT_NEAR(gainDb(out[c], plain[c], start + 4800, start + burstOn), -12.0, 1.0);
            const int second = burstOn + burstOff;
            EXPECT_NEAR(gainDb(out[c], plain[c], second + 240, second + 480), -12.0, 1.0);
            // Back within 1 dB of the plain echoes at the recovery time, not
            // before 80 % of it; 5 ms windows.
            const int window = 240;
            int within = -1;
            for (int at = burstOn; at + window < burstOn + burstOff; at += window / 4)
                if (gainDb(out[c], plain[c], at, at + window) > -1.0)
                {
                    within = at + window - burstOn;
                    break;
                }
            const double withinMs = within * 1000.0 / rate;
            EXPECT_GT(withinMs, 0.8 * recoveryMs);
            EXPECT_LT(withinMs, 1.2 * recoveryMs);
            // And fully back well before the next burst.
            EXPECT_NEAR(gainDb(out[c], plain[c], burstOn + burstOff - 4800, burstOn + burstOff), 0.0, 0.01);
        }
    }
}

TEST(EngineDucking, EveryChannelDucksByOneGainAndTheDryPathIsUntouched)
{
    // A 7.1.4 track in channels mode and a 3rd-order field through a tap.
    struct Case
    {
        LayoutKind kind;
        int mode, heard;
    };
    for (const Case& k : { Case { surround714, 0, 11 }, Case { ambisonicLayout(3), 1, 1 } })
    {
        SCOPED_TRACE(k.kind);
        const int channels = channelCount(k.kind), length = burstOn + burstOff;
        const AudioBuffer input = noiseBursts(channels, k.heard, -4.0, length);
        EngineSettings s = repeatingEcho();
        s.mode = k.mode;
        s.lfeBypass = false;
        s.taps[0] = plainTap(100.0, 40.0, 20.0);
        s.taps[0].feedback = 0.7;
        const auto plain = render(k.kind, s, input);
        const auto out = render(k.kind, ducked(s, 250.0), input);
        const int lfe = lfeIndex(k.kind);
        // Sample by sample across the burst and the recovery: the ducked
        // echo over the plain one, on every channel that sounds.
        int compared = 0;
        for (int i = 4800; i < burstOn + 14400; i += 7)
        {
            double lowest = 1e9, highest = -1e9;
            for (int c = 0; c < channels; ++c)
            {
                const double p = plain[c][static_cast<std::size_t>(i)];
                if (c == lfe || std::abs(p) < 1e-3)
                    continue;
                const double g = 20.0 * std::log10(out[c][static_cast<std::size_t>(i)] / p);
                lowest = std::min(lowest, g);
                highest = std::max(highest, g);
                ++compared;
            }
            ASSERT_LE(highest - lowest, 0.01) << "at " << i;
        }
        EXPECT_GT(compared, 10000);

        // With the echoes off, what is left is the dry half, sample for
        // sample as without ducking.
        s.dryWet = 50.0;
        for (auto& ch : s.channels)
            ch.active = false;
        s.taps[0].on = false;
        EXPECT_EQ(render(k.kind, ducked(s, 250.0), input).data, render(k.kind, s, input).data);
    }
}

TEST(EngineDucking, TheDetectorLeavesOutTheLfeAndHearsWAloneOnAField)
{
    // Quiet input everywhere and loud input on one channel: the echoes stay
    // up when that channel is the LFE or a field's Y, and duck when it is
    // the front left or W.
    struct Case
    {
        LayoutKind kind;
        int mode;
        int loud;
        bool ducks;
    };
    const int lfe = lfeIndex(surround714);
    for (const Case& k : { Case { surround714, 1, lfe, false }, Case { surround714, 1, 0, true },
                           Case { ambisonicLayout(3), 1, 1, false }, Case { ambisonicLayout(3), 1, 0, true } })
    {
        SCOPED_TRACE(::testing::Message() << k.kind << " channel " << k.loud);
        const int channels = channelCount(k.kind), length = burstOn;
        const AudioBuffer bursts = noiseBursts(channels, 1, 6.0, length);
        AudioBuffer input = noiseBursts(channels, channels, -40.0, length);
        input[k.loud] = bursts[k.loud];
        EngineSettings s = spatialSettings(k.mode);
        s.lfeBypass = true;
        s.taps[0] = plainTap(50.0, 30.0);
        const auto plain = render(k.kind, s, input);
        const auto out = render(k.kind, ducked(s, 250.0), input);
        double loudest = -1.0;
        int channel = 0;
        for (int c = 0; c < channels; ++c)
            if (c != lfe || isAmbisonic(k.kind))
            {
                const double e = energy(plain[c], 4800, length);
                if (e > loudest)
                {
                    loudest = e;
                    channel = c;
                }
            }
        EXPECT_NEAR(gainDb(out[channel], plain[channel], 4800, length), k.ducks ? -12.0 : 0.0, 0.5);
    }
}

TEST(EngineDucking, TheDisplayShowsThePresentCut)
{
    const AudioBuffer bursts = noiseBursts(2, 2, -4.0, burstOn + burstOff);
    DelayEngine engine;
    prepareWith(engine, rate, stereo, ducked(repeatingEcho(), 250.0));
    AudioBuffer buffer = bursts;
    processRange(engine, buffer, 0, burstOn, block);
    EXPECT_NEAR(engine.display().duckReductionDb, -12.0f, 1e-4f);
    // Halfway through the recovery, halfway back.
    processRange(engine, buffer, burstOn, burstOn + 6000, block);
    EXPECT_NEAR(engine.display().duckReductionDb, -6.0f, 0.5f);
    processRange(engine, buffer, burstOn + 6000, burstOn + burstOff, block);
    EXPECT_EQ(engine.display().duckReductionDb, 0.0f);
    EXPECT_FALSE(engine.display().freezeActive);
}
