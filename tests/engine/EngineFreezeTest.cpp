// Freeze through the whole engine, in every mode: what circulates when it
// is switched on is held at its level for a minute, nothing played after it
// reaches the echoes, and switching it on and off glides without a click.

#include "EngineTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvane;
using namespace orvane::testing;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;
constexpr int freezeAt = 96 * block; // about 0.5 s in
// The glide over 25 ms, and a chunk to spare.
constexpr int frozenFrom = freezeAt + 1200 + 64;

// Each mode with repeats and air in its loops, so a loop that lost level or
// colour on each pass would show within seconds.
EngineSettings freezeCase(int mode)
{
    EngineSettings s = plainEchoSettings(250.0);
    s.mode = mode;
    s.airAmount = 1.0;
    for (auto& ch : s.channels)
        ch.feedback = 0.6;
    s.taps[0] = plainTap(250.0, -30.0);
    s.taps[1] = plainTap(170.0, 60.0);
    s.taps[1].feedback = 0.5;
    s.taps[1].distance = 0.8;
    s.particleCount = 8;
    s.particleTime = 200.0;
    s.particleFeedback = 0.5;
    s.particleDistance = 0.8;
    return s;
}

// Renders `input`, freezing at freezeAt (and thawing at thawAt when given).
AudioBuffer render(const EngineSettings& settings, AudioBuffer buffer, int thawAt = -1)
{
    DelayEngine engine;
    EngineSettings s = settings;
    prepareWith(engine, rate, stereo, s);
    for (int at = 0; at < buffer.numSamples(); at += block)
    {
        if (at == freezeAt || at == thawAt)
        {
            s.freeze = at == freezeAt;
            engine.setSettings(s);
        }
        processRange(engine, buffer, at, std::min(at + block, buffer.numSamples()), block);
        if (at == freezeAt)
        {
            EXPECT_TRUE(engine.display().freezeActive);
        }
    }
    return buffer;
}

void addNoise(AudioBuffer& buffer, int from, int to, unsigned seed, float amplitude)
{
    for (int c = 0; c < buffer.numChannels(); ++c)
        for (int i = from; i < to; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            buffer[c][static_cast<std::size_t>(i)] =
                amplitude * (static_cast<float>(seed >> 8) / 16777216.0f * 2.0f - 1.0f);
        }
}

// The power summed over the channels, in dB.
double levelDb(const AudioBuffer& b, int from, int to)
{
    double sum = 0.0;
    for (int c = 0; c < b.numChannels(); ++c)
        for (int i = from; i < to; ++i)
            sum += static_cast<double>(b[c][static_cast<std::size_t>(i)]) * b[c][static_cast<std::size_t>(i)];
    return 10.0 * std::log10(sum / (to - from));
}

double largestStep(const AudioBuffer& b, int from, int to)
{
    double step = 0.0;
    for (int c = 0; c < b.numChannels(); ++c)
        for (int i = from + 1; i < to; ++i)
            step = std::max(step, std::abs(static_cast<double>(b[c][static_cast<std::size_t>(i)])
                                           - b[c][static_cast<std::size_t>(i - 1)]));
    return step;
}
} // namespace

TEST(EngineFreeze, HoldsWhatCirculatesForAMinuteAndKeepsNewInputOut)
{
    const int second = static_cast<int>(rate);
    for (const int mode : { 0, 1, 2 })
    {
        SCOPED_TRACE(mode);
        const EngineSettings s = freezeCase(mode);
        // Noise until the freeze has taken over, then silence for a minute.
        AudioBuffer input(2, 62 * second);
        addNoise(input, 0, frozenFrom, 1u, 0.5f);
        const auto held = render(s, input);
        const double atFreezing = levelDb(held, frozenFrom, frozenFrom + second);
        EXPECT_GT(atFreezing, -30.0);
        EXPECT_NEAR(levelDb(held, 60 * second, 61 * second), atFreezing, 0.5);

        // Loud new noise after it changes nothing the echoes play.
        AudioBuffer louder(2, 4 * second);
        addNoise(louder, 0, frozenFrom, 1u, 0.5f);
        addNoise(louder, frozenFrom, louder.numSamples(), 99u, 1.0f);
        const auto played = render(s, louder);
        for (int c = 0; c < 2; ++c)
            for (int i = frozenFrom; i < louder.numSamples(); ++i)
                ASSERT_EQ(played[c][static_cast<std::size_t>(i)], held[c][static_cast<std::size_t>(i)])
                    << "channel " << c << " at " << i;
    }
}

TEST(EngineFreeze, SwitchingOnAndOffGlidesWithoutAClick)
{
    // A 480 Hz tone, whole periods in every loop, so the loops themselves
    // are seamless. Frozen, the tone drops to half its level at a zero
    // crossing; thawed, the echoes move from the held tone to the quieter
    // one. A switch without its glide would step by up to a quarter of full
    // scale; every step stays within what the louder tone itself takes.
    constexpr double pi = 3.14159265358979323846;
    const int length = 3 * static_cast<int>(rate), quieter = static_cast<int>(rate), thawAt = 282 * block;
    AudioBuffer tone(2, length);
    for (int i = 0; i < length; ++i)
        for (int c = 0; c < 2; ++c)
            tone[c][static_cast<std::size_t>(i)] =
                static_cast<float>((i < quieter ? 0.5 : 0.25) * std::sin(2.0 * pi * 480.0 * i / rate));
    for (const int mode : { 0, 1, 2 })
    {
        SCOPED_TRACE(mode);
        EngineSettings s = freezeCase(mode);
        for (auto& ch : s.channels)
            ch.time = 100.0;
        s.taps[0].time = 100.0;
        s.taps[1].on = false;
        singleParticle(s, 100.0, 0.0);
        s.particleFeedback = 0.5;
        AudioBuffer steady(2, length);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                steady[c][static_cast<std::size_t>(i)] =
                    static_cast<float>(0.5 * std::sin(2.0 * pi * 480.0 * i / rate));
        const auto unswitched = render(s, steady, 0);
        const auto switched = render(s, tone, thawAt);
        const double louder = largestStep(unswitched, 48000, length);
        EXPECT_LE(largestStep(switched, 4800, length), louder * 1.02);
        // Frozen, the echoes keep the louder tone; thawed, they settle on the
        // quieter one.
        EXPECT_NEAR(levelDb(switched, thawAt - 9600, thawAt), levelDb(unswitched, thawAt - 9600, thawAt), 0.1);
        EXPECT_LT(levelDb(switched, length - 9600, length), levelDb(unswitched, length - 9600, length) - 5.0);
    }
}

TEST(EngineFreeze, MotionGoesOnMovingTheFrozenEchoes)
{
    // A tap turning once every four seconds, frozen: between two moments a
    // second apart the echoes move from one side to the other, and the
    // total stays where it was.
    EngineSettings s = freezeCase(1);
    s.taps[1].on = false;
    s.taps[0].azimuth = -60.0;
    s.motionType = motionRotateCw;
    s.motionSpeed = 0.25;
    const int second = static_cast<int>(rate);
    AudioBuffer input(2, 4 * second);
    addNoise(input, 0, frozenFrom, 3u, 0.5f);
    const auto out = render(s, input);
    auto balanceDb = [&](int from) {
        AudioBuffer left(1, 0), right(1, 0);
        left[0].assign(out[0].begin() + from, out[0].begin() + from + 4800);
        right[0].assign(out[1].begin() + from, out[1].begin() + from + 4800);
        return levelDb(left, 0, 4800) - levelDb(right, 0, 4800);
    };
    const int early = frozenFrom + second / 2, late = early + second;
    EXPECT_GT(std::abs(balanceDb(late) - balanceDb(early)), 6.0);
    EXPECT_NEAR(levelDb(out, late, late + 4800), levelDb(out, early, early + 4800), 1.5);
}
