// The output stage: dry/wet law, output gain, wet kill, the tone filters on
// the wet path, the LFE rule and channels beyond the twelfth.

#include "EngineTestHelpers.h"

#include <gtest/gtest.h>

#include <random>

using namespace orvane;
using namespace orvane::testing;

namespace
{
// An impulse goes through a plain echo, and the dry sample and the echo sample are read at known
// places, so each gain of the output stage shows up as a single number. Most tests use a 10 ms
// echo, which keeps dry and wet apart in time. Settings are in place before the first block, so
// sample 0 already has its final gains; only the kill test changes them while playing and follows
// the glide.
constexpr int echoAt = 480; // 10 ms at 48 kHz
} // namespace

TEST(EngineOutputStage, DryWetIsALinearLawAndOutputGainScalesBoth)
{
    // dry and wet are the gains expected before the output gain, which the test multiplies in
    // afterwards.
    struct Case { double dryWet, outputGainDb; bool kill; double dry, wet; };
    const Case cases[] {
        { 0.0, 0.0, false, 1.0, 0.0 },
        { 35.0, 0.0, false, 0.65, 0.35 },
        { 50.0, -6.0, false, 0.5, 0.5 },
        { 100.0, 6.0, false, 0.0, 1.0 },
        { 150.0, 0.0, false, 0.0, 1.0 }, // held at 100 %
        { -10.0, 0.0, false, 1.0, 0.0 }, // held at 0 %
        { 35.0, -3.0, true, 1.0, 0.0 },  // kill: the dry signal alone at full level
    };
    for (const auto& c : cases)
    {
        auto s = plainEchoSettings(10.0);
        s.dryWet = c.dryWet;
        s.outputGain = c.outputGainDb;
        s.kill = c.kill;
        DelayEngine engine;
        prepareWith(engine, 48000.0, stereo, s);
        AudioBuffer buffer(2, 1000);
        buffer[1][0] = 1.0f;
        processAll(engine, buffer, 256);

        const double g = gainOfDb(c.outputGainDb);
        // For the row with 50 % and -6 dB this is 0.5 * 0.501 = 0.251. In the kill row the dry
        // signal still takes the output gain: 1.0 * 0.708.
        EXPECT_NEAR(buffer[1][0], c.dry * g, 1e-6) << c.dryWet << " " << c.outputGainDb << " " << c.kill;
        EXPECT_NEAR(buffer[1][echoAt], c.wet * g, 1e-6) << c.dryWet << " " << c.outputGainDb << " " << c.kill;
        // The display shows the mix setting held to 0 to 100, not the gain in effect: with kill on
        // it still reads 35.
        EXPECT_EQ(engine.display().wetPercent, static_cast<float>(std::clamp(c.dryWet, 0.0, 100.0)));
    }
}

TEST(EngineOutputStage, KillGlidesToDryWhileTheLinesRunAndTheEchoReturns)
{
    // 250 ms echoes at 50 % mix; kill goes on at 2400 and off at 14400.
    auto s = plainEchoSettings(250.0);
    s.dryWet = 50.0;
    DelayEngine engine;
    prepareWith(engine, 48000.0, stereo, s);
    AudioBuffer buffer(2, 24000);
    for (const int at : { 0, 3360, 9600 })
        buffer[0][static_cast<std::size_t>(at)] = 1.0f;

    // The ranges meet at multiples of the block size 480, so each kill change takes effect exactly
    // at 2400 and 14400.
    processRange(engine, buffer, 0, 2400, 480);
    s.kill = true;
    engine.setSettings(s);
    processRange(engine, buffer, 2400, 14400, 480);
    s.kill = false;
    engine.setSettings(s);
    processRange(engine, buffer, 14400, 24000, 480);

    EXPECT_NEAR(buffer[0][0], 0.5, 1e-6);
    // One 20 ms time constant (961 steps) into the kill the dry gain has
    // covered 63 % of its way from 0.5 to 1.
    EXPECT_NEAR(buffer[0][3360], 1.0 - 0.5 * std::exp(-961.0 / 960.0), 1e-4);
    // 7200 samples into the kill are 7.5 time constants, which leaves 0.5 * exp(-7.5) = 0.0003 of
    // the way, within the tolerance.
    EXPECT_NEAR(buffer[0][9600], 1.0, 1e-3);  // dry alone, full level
    // An echo of 250 ms comes 12000 samples after its impulse, here 9600 samples into the kill.
    EXPECT_NEAR(buffer[0][12000], 0.0, 1e-3); // the first impulse's echo is muted
    // The impulse that went in during the kill comes back after it.
    EXPECT_NEAR(buffer[0][9600 + 12000], 0.5, 1e-3);
}

TEST(EngineOutputStage, LowAndHighCutActOnTheWetSignalOnly)
{
    // untouched asks for the exact sample, filtered only for a changed one. The two 1 kHz cases
    // check what kind of filter is at work.
    enum Expect { untouched, lowCut1k, highCut1k, filtered };
    struct Case { double lowCut, highCut; Expect expect; };
    const Case cases[] {
        { 20.0, 20000.0, untouched },
        { 25.0, 19500.0, untouched }, // both still off at their thresholds
        { 25.1, 20000.0, filtered },
        { 20.0, 19499.0, filtered },
        { 1000.0, 20000.0, lowCut1k },
        { 20.0, 1000.0, highCut1k },
    };
    for (const auto& c : cases)
    {
        auto s = plainEchoSettings(10.0);
        s.dryWet = 50.0;
        s.lowCut = c.lowCut;
        s.highCut = c.highCut;
        DelayEngine engine;
        prepareWith(engine, 48000.0, stereo, s);
        AudioBuffer buffer(2, 4800);
        buffer[0][0] = 1.0f;
        processAll(engine, buffer, 128);
        const auto& out = buffer[0];

        // The dry impulse passes unfiltered: no ringing before the echo.
        EXPECT_EQ(out[0], 0.5f) << c.lowCut << " " << c.highCut;
        for (int i = 1; i < echoAt; ++i)
            ASSERT_EQ(out[static_cast<std::size_t>(i)], 0.0f) << c.lowCut << " " << c.highCut << " at " << i;

        // The area is taken from the echo to the end of the buffer, 90 ms, so that the filter's
        // ringing has died away and the sum gives its gain at DC.
        const auto echo = measurePulse(out, echoAt, 4800);
        switch (c.expect)
        {
            case untouched:
                EXPECT_EQ(out[echoAt], 0.5f) << c.lowCut << " " << c.highCut;
                // A running filter would leave a tail here, so an exact 0 shows that it is off and
                // not merely close to flat.
                EXPECT_EQ(out[echoAt + 1], 0.0f) << c.lowCut << " " << c.highCut;
                break;
            case filtered: EXPECT_NE(out[echoAt], 0.5f) << c.lowCut << " " << c.highCut; break;
            case lowCut1k: EXPECT_NEAR(echo.area, 0.0, 1e-3) << "a high-pass lets no DC through"; break;
            case highCut1k:
                // 0.5 is the wet impulse at 50 % mix, kept whole by a gain of 1 at DC.
                EXPECT_NEAR(echo.area, 0.5, 1e-3) << "a low-pass keeps the DC";
                EXPECT_LT(out[echoAt], 0.1f) << "and spreads the impulse";
                break;
        }
    }
}

TEST(EngineOutputStage, TheLfeCarriesOnlyTheDryInputAndOnlyWithLfeBypass)
{
    // lfe is the index of the LFE channel, or -1 where none may match.
    struct Case { LayoutKind kind; int numChannels, lfe; bool lfeBypass; };
    const Case cases[] {
        { surround51, 6, 3, true },
        { surround51, 6, 3, false },
        { surround714, 12, 3, true },
        { stereo, 4, -1, true }, // stereo has no LFE: channel 3 is an ordinary channel
    };
    for (const auto& c : cases)
    {
        auto s = plainEchoSettings(10.0);
        s.outputGain = -6.0;
        s.lfeBypass = c.lfeBypass;
        DelayEngine engine;
        prepareWith(engine, 48000.0, c.kind, s);
        // One block of 600 samples holds both the dry sample and the echo at 480, so the meters
        // read below cover the echo as well.
        AudioBuffer buffer(c.numChannels, 600);
        for (int ch = 0; ch < c.numChannels; ++ch)
            buffer[ch][0] = 1.0f;
        processAll(engine, buffer, 600);

        const double g = gainOfDb(-6.0);
        for (int ch = 0; ch < c.numChannels; ++ch)
        {
            const bool isLfe = ch == c.lfe;
            // The mix here is fully wet, so ordinary channels have no dry part. The LFE ignores
            // the mix: with lfeBypass its input passes at the output gain, about 0.501, and
            // without it the channel is silent.
            const double expectedDry = isLfe && c.lfeBypass ? g : 0.0;
            const double expectedEcho = isLfe ? 0.0 : g;
            EXPECT_NEAR(buffer[ch][0], expectedDry, 1e-6) << c.kind << " lfeBypass " << c.lfeBypass << " ch " << ch;
            EXPECT_NEAR(buffer[ch][echoAt], expectedEcho, 1e-6) << c.kind << " lfeBypass " << c.lfeBypass << " ch " << ch;
            if (isLfe)
            {
                EXPECT_EQ(engine.display().wetPeakDb[ch], -240.0f);
                EXPECT_EQ(engine.display().wetShare[ch], 0.0f);
            }
        }
    }
}

TEST(EngineOutputStage, ChannelsBeyondTheTwelfthPassUntouched)
{
    auto s = plainEchoSettings(1.0);
    DelayEngine engine;
    prepareWith(engine, 48000.0, surround714, s);
    AudioBuffer buffer(14, 2048);
    // A fixed seed gives the same noise on each run, and noise makes a change to any sample of the
    // extra channels visible.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (auto& channel : buffer.data)
        for (auto& v : channel)
            v = noise(random);
    const auto input = buffer.data;

    // 2048 is not a multiple of 500, so the last block has only 48 samples, and the extra channels
    // must pass through that one too.
    processAll(engine, buffer, 500);

    EXPECT_EQ(buffer[12], input[12]);
    EXPECT_EQ(buffer[13], input[13]);
    // The twelfth channel must change, or the two checks above would also hold for an engine that
    // did nothing.
    EXPECT_NE(buffer[11], input[11]);
}
