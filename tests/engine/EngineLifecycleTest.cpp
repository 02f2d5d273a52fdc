// Calls that must do nothing, the first block after prepare, bypass, and the
// switch between Doppler-free and gliding delay changes.

#include "EngineTestHelpers.h"

#include <gtest/gtest.h>

#include <limits>

#include <random>

using namespace orvane;
using namespace orvane::testing;

namespace
{
AudioBuffer noiseBuffer(int numChannels, int numSamples, unsigned seed)
{
    // The seed fixes the noise, so two runs given the same seed get identical input and can be
    // compared sample for sample.
    AudioBuffer buffer(numChannels, numSamples);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (auto& channel : buffer.data)
        for (auto& v : channel)
            v = noise(random);
    return buffer;
}
} // namespace

TEST(EngineLifecycle, InvalidCallsLeaveTheBufferAndTheClockAlone)
{
    auto buffer = noiseBuffer(2, 256, 1);
    const auto input = buffer.data;

    // Calling process before prepare must leave the buffer untouched; setSettings may come first
    // and does not make the engine ready.
    DelayEngine unprepared;
    unprepared.setSettings(plainEchoSettings(0.0));
    unprepared.process(buffer.pointers.data(), 2, 256);
    EXPECT_EQ(buffer.data, input);
    EXPECT_EQ(unprepared.motionState().time, 0.0);

    DelayEngine engine;
    prepareWith(engine, 48000.0, stereo, plainEchoSettings(0.0));
    struct Call { float* const* channels; int numChannels, numSamples; };
    // Each row breaks one condition: no channel pointers, or a count that is zero or negative.
    for (const auto call : { Call { nullptr, 2, 256 }, Call { buffer.pointers.data(), 0, 256 },
                             Call { buffer.pointers.data(), -1, 256 }, Call { buffer.pointers.data(), 2, 0 },
                             Call { buffer.pointers.data(), 2, -5 } })
    {
        engine.process(call.channels, call.numChannels, call.numSamples);
        EXPECT_EQ(buffer.data, input) << call.numChannels << " " << call.numSamples;
        EXPECT_EQ(engine.motionState().time, 0.0);
        // The meters rest at -200 dB until a block is measured, while measured silence reads -240,
        // so the two can be told apart.
        EXPECT_EQ(engine.display().inputPeakDb[0], -200.0f) << "no block has been measured";
    }
}

TEST(EngineLifecycle, ARateNoInterfaceRunsAtIsHeldAtTheFastestOne)
{
    // A corrupt rate would otherwise size the delay lines at gigabytes.
    struct Case { double given, used; };
    // Rates above 768000 Hz, infinity included, are cut to 768000. NaN and 0 fall back to 48000,
    // and a usual rate such as 192000 passes unchanged.
    for (const auto c : { Case { 1.0e9, 768000.0 }, Case { std::numeric_limits<double>::infinity(), 768000.0 },
                          Case { std::numeric_limits<double>::quiet_NaN(), 48000.0 }, Case { 0.0, 48000.0 },
                          Case { 192000.0, 192000.0 } })
    {
        DelayEngine engine;
        engine.prepare(c.given, 512, stereo);
        EXPECT_EQ(engine.getSampleRate(), c.used) << c.given;
    }
}

TEST(EngineLifecycle, TheFirstBlockRunsAtTheTargetsWithOrWithoutDopplerFree)
{
    // With the readers snapped too, Doppler-free on starts exactly like off:
    // no crossfade from the readers' resting place, which would play a faded
    // copy of the input one sample late.
    auto s = plainEchoSettings(3.0); // 144 samples
    s.dryWet = 50.0;
    for (auto& ch : s.channels)
        ch.feedback = 0.6;

    std::vector<std::vector<float>> outputs;
    for (const bool dopplerFree : { false, true })
    {
        s.dopplerFree = dopplerFree;
        DelayEngine engine;
        prepareWith(engine, 48000.0, stereo, s);
        auto noise = noiseBuffer(2, 1024, 3);
        processAll(engine, noise, 1024);
        outputs.push_back(noise[0]);

        AudioBuffer impulse(2, 1024);
        impulse[0][0] = 1.0f;
        // Preparing the same engine again must drop the noise left in its lines; an echo of it
        // would break the exact pattern checked below.
        prepareWith(engine, 48000.0, stereo, s);
        processAll(engine, impulse, 1024);
        EXPECT_EQ(impulse[0][0], 0.5f) << "dry gain from the first sample; Doppler-free " << dopplerFree;
        for (int i = 1; i < 1024; ++i)
        {
            // Repeats fall at multiples of 144 and shrink by 0.6: 0.5 at 144, 0.3 at 288, 0.18 at
            // 432, and nothing in between.
            const float expected = i % 144 == 0 ? static_cast<float>(0.5 * std::pow(0.6, i / 144 - 1)) : 0.0f;
            ASSERT_NEAR(impulse[0][static_cast<std::size_t>(i)], expected, 1e-6) << "Doppler-free " << dopplerFree << " at " << i;
        }
    }
    // Noise has a value at nearly every sample, so equality here means both settings gave channel
    // 0 the same output throughout, bit for bit.
    EXPECT_EQ(outputs[0], outputs[1]);
}

TEST(EngineLifecycle, DelayChangesGlideOrCrossfadeWithoutPitchChange)
{
    // A ramp input: the output is the ramp shifted by exactly the delay being
    // read, so the delay can be read back from every output sample.
    struct Case { bool dopplerFree; double rate; };
    for (const auto c : { Case { false, 48000.0 }, Case { true, 48000.0 }, Case { true, 44100.0 } })
    {
        auto s = plainEchoSettings(10.0);
        s.dopplerFree = c.dopplerFree;
        DelayEngine engine;
        prepareWith(engine, c.rate, mono, s);
        // 4096 is eight blocks of 512, so the new time takes effect exactly at this sample.
        const int change = 4096;
        const int total = change + static_cast<int>(0.2 * c.rate);
        AudioBuffer buffer(1, total);
        // Division by a power of two is exact in float for these counts, so multiplying by 65536
        // later gets the ramp value back without rounding.
        for (int n = 0; n < total; ++n)
            buffer[0][static_cast<std::size_t>(n)] = static_cast<float>(n) / 65536.0f;

        processRange(engine, buffer, 0, change, 512);
        s.channels[0].time = 20.0;
        engine.setSettings(s);
        processRange(engine, buffer, change, total, 512);

        const double from = 0.010 * c.rate, to = 0.020 * c.rate;
        auto delayAt = [&](int n) { return n - buffer[0][static_cast<std::size_t>(n)] * 65536.0; };
        EXPECT_NEAR(delayAt(change - 1), from, 1e-6);
        if (c.dopplerFree)
        {
            // Both heads read at their own fixed delays; a raised-cosine
            // weight moves between them over 25 ms.
            const double fadeSamples = 0.025 * c.rate;
            for (const double part : { 0.25, 0.5, 0.75 })
            {
                const int k = static_cast<int>(part * fadeSamples);
                // k counts from 0 but the first sample after the change has already taken one fade
                // step, hence k + 1. Halfway at 48 kHz, k is 600, w is about 0.5013 and the delay
                // about 720.6 samples, between 480 and 960.
                const double w = 0.5 - 0.5 * std::cos(3.14159265358979323846 * (k + 1) / fadeSamples);
                EXPECT_NEAR(delayAt(change + k), from + w * (to - from), 0.01) << c.rate << " " << part;
            }
            EXPECT_NEAR(delayAt(change + static_cast<int>(fadeSamples) + 2), to, 1e-6);
        }
        else
        {
            // The read position glides with the 40 ms delay smoother.
            const int oneTimeConstant = static_cast<int>(0.040 * c.rate);
            // After one time constant, 1920 steps at 48 kHz, about 63.2 percent of the way is
            // done: 480 + 480 * 0.632 is about 783.4 samples.
            EXPECT_NEAR(delayAt(change + oneTimeConstant - 1), from + (to - from) * (1.0 - std::exp(-1.0)), 0.01);
        }
    }
}

TEST(EngineLifecycle, SwitchingDopplerFreeOffContinuesFromWhereTheReaderIs)
{
    // With Doppler-free on the delay smoother stands still while the reader
    // jumps; switching off must not glide back from the stale value.
    auto s = plainEchoSettings(10.0);
    s.dopplerFree = true;
    DelayEngine engine;
    prepareWith(engine, 48000.0, mono, s);
    AudioBuffer buffer(1, 12000);
    for (int n = 0; n < 12000; ++n)
        buffer[0][static_cast<std::size_t>(n)] = static_cast<float>(n) / 65536.0f;

    processRange(engine, buffer, 0, 2048, 512);
    s.channels[0].time = 20.0;
    engine.setSettings(s);
    processRange(engine, buffer, 2048, 6144, 512); // the crossfade is long over
    // At this point the reader stands at 960 samples, while a smoother left at the old time would
    // stand at 480.
    s.dopplerFree = false;
    engine.setSettings(s);
    processRange(engine, buffer, 6144, 12000, 512);

    // Starts 144 samples before the switch, so both sides of it are checked; a glide from 480
    // would miss the 960 by far.
    for (int n = 6000; n < 12000; ++n)
        ASSERT_NEAR(n - buffer[0][static_cast<std::size_t>(n)] * 65536.0, 960.0, 1e-6) << n;
}

TEST(EngineLifecycle, BypassIsBitIdenticalAndTheLinesResumeWhereTheyStopped)
{
    auto s = plainEchoSettings(100.0); // 4800 samples
    s.dryWet = 50.0;
    DelayEngine engine;
    prepareWith(engine, 48000.0, stereo, s);

    AudioBuffer buffer(2, 10000);
    buffer[0][0] = 1.0f;
    processRange(engine, buffer, 0, 1000, 250);

    // 2400 samples of noise in bypass: untouched, and never written to a line.
    auto noise = noiseBuffer(2, 2400, 9);
    for (int c = 0; c < 2; ++c)
        std::copy(noise[c].begin(), noise[c].end(), buffer[c].begin() + 1000);
    s.bypass = true;
    engine.setSettings(s);
    processRange(engine, buffer, 1000, 3400, 250);
    for (int c = 0; c < 2; ++c)
        EXPECT_TRUE(std::equal(noise[c].begin(), noise[c].end(), buffer[c].begin() + 1000));
    const auto& d = engine.display();
    EXPECT_TRUE(d.bypassActive);
    EXPECT_EQ(d.outputPeakDb[0], d.inputPeakDb[0]);
    EXPECT_GT(d.inputPeakDb[0], -20.0f);
    EXPECT_EQ(d.wetPeakDb[0], -240.0f);
    EXPECT_NEAR(engine.motionState().time, 3400.0 / 48000.0, 1e-12) << "the clock runs on in bypass";

    s.bypass = false;
    engine.setSettings(s);
    processRange(engine, buffer, 3400, 10000, 250);
    for (int i = 3400; i < 10000; ++i)
    {
        // The lines stood still for the 2400 bypassed samples, so the echo due at 4800 comes out
        // at 7200, at half level because the mix is 50 percent wet.
        const float expected = i == 4800 + 2400 ? 0.5f : 0.0f;
        ASSERT_EQ(buffer[0][static_cast<std::size_t>(i)], expected) << i;
        ASSERT_EQ(buffer[1][static_cast<std::size_t>(i)], 0.0f) << i;
    }
}

TEST(EngineLifecycle, ResetSilencesTheLinesAndRestartsTheClock)
{
    auto s = plainEchoSettings(10.0);
    DelayEngine engine;
    prepareWith(engine, 48000.0, stereo, s);
    AudioBuffer buffer(2, 1000);
    buffer[0][0] = 1.0f;
    // Stops well before the echo due at sample 480, so the impulse is still in the line when reset
    // clears it.
    processRange(engine, buffer, 0, 100, 100);
    engine.reset();
    EXPECT_EQ(engine.motionState().time, 0.0);
    processRange(engine, buffer, 100, 1000, 100);
    // Counted from 0 because these settings pass no dry signal, so not even the impulse itself is
    // heard.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(buffer[0][static_cast<std::size_t>(i)], 0.0f) << i;
}

TEST(EngineLifecycle, DisplayCarriesMetersAndSettings)
{
    auto s = plainEchoSettings(10.0); // 441 samples
    s.channels[1].gain = -6.0205999132796239; // half the wet level of channel 0
    s.taps[2].on = true;
    s.taps[9].on = true;
    s.dopplerFree = true;
    s.wallSnap = false;
    s.roomSize = 20.0;
    s.kill = false;
    s.mode = 0;
    s.motionType = 3;
    DelayEngine engine;
    prepareWith(engine, 44100.0, surround51, s);

    AudioBuffer buffer(6, 512);
    // The delay of 441 samples is shorter than the block of 512, so both echoes land inside the
    // one block whose meters are read.
    buffer[0][0] = 1.0f;
    buffer[1][0] = 1.0f;
    processAll(engine, buffer, 512);
    // d refers to the engine's own display, so the silent block further down is read through it
    // too.
    const auto& d = engine.display();
    // Shares are relative to the loudest channel: peaks of 1 and 0.5 give 100 and 50. The total
    // corresponds to 1 + 0.5 = 1.5, which is about 3.52 dB.
    EXPECT_NEAR(d.wetShare[0], 100.0f, 1e-4f);
    EXPECT_NEAR(d.wetShare[1], 50.0f, 1e-4f);
    EXPECT_NEAR(d.totalWetDb, 20.0f * std::log10(1.5f), 1e-4f);
    // Counts the taps switched on, 2 and 9, even though mode 0 plays the channels.
    EXPECT_EQ(d.activeTaps, 2);
    EXPECT_TRUE(d.dopplerFreeActive);
    EXPECT_EQ(d.roomSizeMetres, 20.0);
    EXPECT_EQ(d.sampleRate, 44100.0);
    EXPECT_EQ(d.layoutKind, surround51);
    EXPECT_EQ(d.motionType, 3);

    // A silent block reads -240 everywhere, also beyond the layout.
    AudioBuffer silence(6, 64);
    s.channels[0].feedback = 0.0;
    engine.reset();
    processAll(engine, silence, 64);
    for (int c = 0; c < maxChannels; ++c)
    {
        EXPECT_EQ(d.inputPeakDb[c], -240.0f) << c;
        EXPECT_EQ(d.outputPeakDb[c], -240.0f) << c;
        EXPECT_EQ(d.wetPeakDb[c], -240.0f) << c;
        EXPECT_EQ(d.wetShare[c], 0.0f) << c;
    }
    EXPECT_EQ(d.totalWetDb, -240.0f);
}
