// Particles mode through the whole engine: repeatable output, the echoes
// and repeats of the shared line, a recirculation that cannot run away, and
// motion.

#include "EngineTestHelpers.h"

#include <gtest/gtest.h>

#include <random>

using namespace orvane;
using namespace orvane::testing;

namespace
{
// At 48 samples per millisecond the whole-millisecond times used below fall on exact samples, so
// 10 ms is index 480 and an echo can be read at a single index.
constexpr double rate = 48000.0;

// A dense cloud: every particle at the same gain, times and directions spread.
EngineSettings denseCloud(int count, double gainDb, double timeMs, double feedback)
{
    auto s = spatialSettings(2);
    s.particleCount = count;
    s.particleGain = gainDb;
    s.particleGainDiv = 0.0;
    s.particleDistance = 0.0;
    s.particleTime = timeMs;
    s.particleTimeDiv = 0.5;
    s.particlePanDiv = 180.0;
    s.particleFeedback = feedback;
    return s;
}

// Touches the half-open range [from, to) and leaves the rest of the buffer alone. One generator
// serves all channels, drawing across them sample by sample, so the same seed, range and channel
// count give the same noise again.
void fillNoise(AudioBuffer& buffer, int from, int to, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    for (int i = from; i < to; ++i)
        for (auto& channel : buffer.data)
            channel[static_cast<std::size_t>(i)] = noise(random);
}

// Pools all channels into one figure by dividing the summed squares by samples times channels. The
// range must not be empty, or the division is by zero.
double rms(const AudioBuffer& buffer, int from, int to)
{
    double e = 0.0;
    for (const auto& channel : buffer.data)
        for (int i = from; i < to; ++i)
            e += static_cast<double>(channel[static_cast<std::size_t>(i)]) * channel[static_cast<std::size_t>(i)];
    return std::sqrt(e / (static_cast<double>(to - from) * buffer.numChannels()));
}
} // namespace

TEST(EngineParticles, TwoFreshEnginesGiveBitIdenticalOutput)
{
    auto s = denseCloud(100, -12.0, 80.0, 0.6);
    s.particleDistribution = 1;
    s.particleGainDiv = 9.0;
    s.particleDistance = 0.7;
    s.motionType = 5; // floating
    s.motionSpeed = 1.3;
    s.airAmount = 0.8;

    AudioBuffer outputs[2] { AudioBuffer(12, 24000), AudioBuffer(12, 24000) };
    for (auto& out : outputs)
    {
        // A fresh copy for each engine: the switch halfway through writes to it, and a shared one
        // would start the second engine on the first one's final settings.
        auto settings = s;
        DelayEngine engine;
        prepareWith(engine, rate, surround714, settings);
        fillNoise(out, 0, 24000, 11);
        // Reseeded for each engine so both see the same sequence of block sizes. Different block
        // boundaries would move the settings change and the motion steps, and the outputs could no
        // longer be compared bit for bit.
        std::mt19937 blocks(5);
        for (int start = 0; start < 24000;)
        {
            // Between 1 and 300 samples, cut to what is left. It is at least 1 while start is
            // below 24000, so the loop ends exactly at the end of the buffer.
            const int n = std::min(1 + static_cast<int>(blocks() % 300), 24000 - start);
            // From the first block starting past the middle, the pattern and count change while
            // sound is still in the delay line. Later blocks hand over the same values again,
            // which must not disturb the result either.
            if (start > 12000)
            {
                settings.particlePattern = 3;
                settings.particleCount = 64;
                engine.setSettings(settings);
            }
            auto p = out.at(start);
            engine.process(p.data(), 12, n);
            start += n;
        }
    }
    for (int c = 0; c < 12; ++c)
        ASSERT_EQ(outputs[0][c], outputs[1][c]) << "channel " << c;
    // Two silent engines would also be identical, so the second half has to carry real sound.
    EXPECT_GT(rms(outputs[0], 12000, 24000), 0.01);
}

TEST(EngineParticles, FeedbackRecirculatesTheCloudAndZeroFeedbackDoesNot)
{
    struct Case
    {
        double feedback, gainDb, airAmount;
        // Worked for 0.5 at 6 dB: the gain is about 1.995, so recirculation is 0.5 / 1.995 = 0.251
        // and one trip round the loop scales by 1.995 x 0.251 = 0.5. At -6 dB the gain is below 1,
        // the divisor stays 1 and recirculation remains 0.5.
        double recirculation; // the feedback over the summed particle gains, at least 1
    };
    const Case cases[] {
        { 0.0, -6.0, 0.0, 0.0 },
        { 0.0, -6.0, 1.0, 0.0 },
        { 0.5, -6.0, 0.0, 0.5 },
        { 0.5, 6.0, 0.0, 0.5 / gainOfDb(6.0) }, // a loud particle recirculates less
        { 2.0, 0.0, 0.0, 0.95 },                // held at 95 %
        { 0.9, 0.0, 1.0, 0.9 },                 // through the air filter: darker, same area
    };
    for (const auto& c : cases)
    {
        auto s = spatialSettings(2);
        singleParticle(s, 10.0, c.gainDb); // 480 samples
        s.particleFeedback = c.feedback;
        s.airAmount = c.airAmount;
        DelayEngine engine;
        prepareWith(engine, rate, mono, s);
        // Room for the echoes at 480, 960 and 1440 and for the window that runs 200 samples past
        // the last of them.
        AudioBuffer buffer(1, 1700);
        buffer[0][0] = 1.0f;
        processAll(engine, buffer, 200);

        const double g = gainOfDb(c.gainDb);
        // The first echo has not been round the loop, so it carries the plain particle gain even
        // in the cases with air.
        EXPECT_NEAR(buffer[0][480], g, 1e-6) << c.feedback << " " << c.gainDb;
        for (int pass = 2; pass <= 3; ++pass)
        {
            const int at = 480 * pass;
            // The air filter smears a repeat over later samples, so its strength is taken as the
            // area of a window reaching 200 samples beyond the echo.
            const auto pulse = measurePulse(buffer[0], at - 4, at + 200);
            // Pass n has met the particle gain n times and the recirculation n - 1 times. At 6 dB
            // and 0.5 the third pass is 1.995^3 x 0.251^2, about 0.499, a quarter of the first
            // echo.
            const double expected = std::pow(g, pass) * std::pow(c.recirculation, pass - 1);
            EXPECT_NEAR(pulse.area, expected, 1e-5) << c.feedback << " " << c.gainDb << " pass " << pass;
            // Without feedback the sample and the area are both zero, and a strict comparison
            // between them would fail.
            if (c.airAmount > 0.0 && c.feedback > 0.0)
            {
                EXPECT_LT(buffer[0][static_cast<std::size_t>(at)], pulse.area * 0.999) << "pass " << pass;
            }
        }
        if (c.feedback == 0.0)
        {
            // Compared with exact zero, since a tolerance would let a faint leak through the loop
            // pass.
            for (int i = 481; i < 1700; ++i)
                ASSERT_EQ(buffer[0][static_cast<std::size_t>(i)], 0.0f) << i;
        }
        EXPECT_EQ(engine.display().activeParticles, 1);
    }
}

TEST(EngineParticles, FullFeedbackStaysBoundedAndDiesAwayWhateverTheCloudDoes)
{
    // The first settings for 0.25 s of noise, the second for another 0.25 s,
    // then 3 s of silence. Short times make many passes through the loop
    // while gains and recirculation glide after a change.
    struct Case
    {
        const char* name;
        EngineSettings first, second;
        bool dopplerFree;
    };
    const Case cases[] {
        { "100 loud particles", denseCloud(100, 12.0, 20.0, 0.95), denseCloud(100, 12.0, 20.0, 0.95), false },
        { "count jumps up", denseCloud(1, 12.0, 2.0, 0.95), denseCloud(100, 12.0, 2.0, 0.95), false },
        { "gains fall", denseCloud(100, 12.0, 2.0, 0.95), denseCloud(100, -60.0, 2.0, 0.95), false },
        { "gains rise", denseCloud(100, -60.0, 2.0, 0.95), denseCloud(100, 12.0, 2.0, 0.95), true },
        { "times jump", denseCloud(100, 12.0, 300.0, 0.95), denseCloud(100, 12.0, 1.0, 0.95), true },
    };
    for (const auto& c : cases)
    {
        auto first = c.first;
        auto second = c.second;
        // Set on both, so the switch itself never flips during the run and the case's own change
        // is what gets tested.
        first.dopplerFree = second.dopplerFree = c.dopplerFree;
        DelayEngine engine;
        prepareWith(engine, rate, surround714, first);
        const int inputEnd = 24000, total = 24000 + 3 * 48000;
        AudioBuffer buffer(12, total);
        fillNoise(buffer, 0, inputEnd, 3);
        // The change comes at 12000 while noise is still arriving, so the glides happen with a
        // loud signal in the loop.
        processRange(engine, buffer, 0, 12000, 64);
        engine.setSettings(second);
        processRange(engine, buffer, 12000, total, 64);

        float largest = 0.0f;
        for (const auto& channel : buffer.data)
            for (float v : channel)
            {
                // Checked before the maximum: std::max(largest, NaN) keeps largest, so a NaN would
                // slip past the bound below.
                ASSERT_TRUE(std::isfinite(v)) << c.name;
                largest = std::max(largest, std::abs(v));
            }
        // A coarse limit against runaway. A hundred particles at 12 dB have gains adding up to
        // about 398, so peaks far above 1 are normal here.
        EXPECT_LT(largest, 2000.0f) << c.name;
        const double justAfter = rms(buffer, inputEnd, inputEnd + 12000);
        const double atTheEnd = rms(buffer, total - 12000, total);
        // A drop of at least 40 dB, taken relative to the level just after the input stops so that
        // quiet and loud clouds are judged alike. The strict comparison also fails a run that is
        // silent throughout.
        EXPECT_LT(atTheEnd, justAfter * 0.01) << c.name << ": " << justAfter << " then " << atTheEnd;
    }
}

TEST(EngineParticles, MotionLiftsTheCloudIntoTheHeightSpeakers)
{
    // One particle at ear level with a steady input; up-down motion at
    // 0.5 Hz lifts it by 45 x sin(2 pi 0.5 t): fully into the height ring at
    // 0.5 s, cut at ear level at 1.5 s.
    struct Case
    {
        int motionType;
        double atSeconds;
        bool inTheHeights;
    };
    for (const auto c : { Case { 0, 0.5, false }, Case { 4, 0.5, true }, Case { 4, 1.5, false } })
    {
        auto s = spatialSettings(2);
        singleParticle(s, 5.0, 0.0);
        s.motionType = c.motionType;
        s.motionSpeed = 0.5;
        DelayEngine engine;
        prepareWith(engine, rate, surround714, s);
        // Both times are whole multiples of the 480-sample block, 24000 and 72000, so a block
        // starts exactly here and is the last one in the buffer.
        const int blockStart = static_cast<int>(c.atSeconds * rate);
        AudioBuffer buffer(12, blockStart + 480);
        for (auto& channel : buffer.data)
            std::fill(channel.begin(), channel.end(), 0.1f);
        processAll(engine, buffer, 480);

        double ear = 0.0, height = 0.0;
        for (int ch = 0; ch < 12; ++ch)
        {
            // The final sample of that last block. The particle's 5 ms is 240 samples, so its echo
            // of the steady input has long settled. Squares are summed because the speakers share
            // a particle by power.
            const double v = buffer[ch][static_cast<std::size_t>(blockStart + 479)];
            (speakerPosition(surround714, ch).elevation > 0.0f ? height : ear) += v * v;
        }
        const double expected = 0.1 * std::sqrt(11.0); // "All" of a steady 0.1 on 11 speakers
        EXPECT_NEAR(std::sqrt(ear + height), expected, 1e-5) << c.motionType << " at " << c.atSeconds;
        // With the total already matched above, finding all of it in one ring leaves next to
        // nothing for the other.
        EXPECT_NEAR(std::sqrt(c.inTheHeights ? height : ear), expected, 1e-5) << c.motionType << " at " << c.atSeconds;
    }
}
