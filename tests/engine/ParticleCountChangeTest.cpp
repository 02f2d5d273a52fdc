// Changing the particle count while audio runs: particles entering use fade
// in from silence at their own delay, particles leaving use fade out, and
// the particles that stay sound exactly as they would with a steady count.

#include "EngineTestHelpers.h"

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::testing;

namespace
{
constexpr double rate = 48000.0;
constexpr double pi = 3.14159265358979323846;
constexpr int blockSize = 64;
constexpr int segment = 19200; // 0.4 s per count
constexpr int counts[] { 32, 96, 8, 64 };
constexpr int length = segment * 4;
// A particle leaving use fades through a 15 ms gain glide to -120 dB.
constexpr int fadeOutSamples = static_cast<int>(0.3 * rate);

// A static cloud without repeats, echoes 15 to 45 ms after the input: the
// particles are independent of one another, so a steady count is a clean
// reference for the ones that stay.
EngineSettings cloud(int count, bool dopplerFree)
{
    auto s = spatialSettings(2);
    s.particleCount = count;
    s.particleGain = -18.0;
    s.particleGainDiv = 6.0;
    s.particleDistance = 0.0;
    s.particleTime = 30.0;
    s.particleTimeDiv = 0.5;
    s.particlePanDiv = 180.0;
    s.particleFeedback = 0.0;
    s.dopplerFree = dopplerFree;
    return s;
}

using Signal = float (*)(int sample);

float sine(int i) { return static_cast<float>(0.5 * std::sin(2.0 * pi * 400.0 * i / rate)); }
// One impulse every 100 ms: longer than the longest echo, so the 10 ms after
// each impulse hold no echo at all.
constexpr int impulsePeriod = 4800;
float impulses(int i) { return i % impulsePeriod == 0 ? 1.0f : 0.0f; }

// Renders the signal through the cloud; with `changing`, the count steps
// through `counts` once per segment, otherwise it stays at `steadyCount`.
AudioBuffer render(Signal signal, bool dopplerFree, bool changing, int steadyCount = 0)
{
    DelayEngine engine;
    prepareWith(engine, rate, surround714, cloud(changing ? counts[0] : steadyCount, dopplerFree));
    AudioBuffer buffer(12, length);
    for (auto& channel : buffer.data)
        for (int i = 0; i < length; ++i)
            channel[static_cast<std::size_t>(i)] = signal(i);
    for (int start = 0; start < length; start += blockSize)
    {
        if (changing && start % segment == 0)
            engine.setSettings(cloud(counts[start / segment], dopplerFree));
        auto p = buffer.at(start);
        engine.process(p.data(), 12, blockSize);
    }
    return buffer;
}

void expectSameStretch(const AudioBuffer& a, const AudioBuffer& b, int from, int to, const char* what)
{
    for (int c = 0; c < 12; ++c)
        for (int i = from; i < to; ++i)
            ASSERT_EQ(a[c][static_cast<std::size_t>(i)], b[c][static_cast<std::size_t>(i)])
                << what << ", channel " << c << ", sample " << i;
}
} // namespace

TEST(ParticleCountChange, NoStepLargerThanTheSineItselfMakes)
{
    // A 400 Hz sine of amplitude B moves by at most 2 B sin(w / 2) per
    // sample; a sum of echoes of it is such a sine, whose amplitude the
    // fades change only slowly. A particle stopped or started at once, or a
    // read head gliding in from elsewhere, steps far beyond that.
    const double slopePerAmplitude = 2.0 * std::sin(pi * 400.0 / rate);
    for (const bool dopplerFree : { false, true })
    {
        const AudioBuffer out = render(sine, dopplerFree, true);
        for (int c = 0; c < 12; ++c)
        {
            if (c == lfeIndex(surround714))
                continue;
            const auto& x = out[c];
            double peak = 0.0;
            for (const float v : x)
                peak = std::max(peak, std::abs(static_cast<double>(v)));
            ASSERT_GT(peak, 0.01) << c;
            const double allowed = 1.2 * slopePerAmplitude * peak;
            // From one block in: the first block snaps every voice to its targets.
            for (int i = blockSize + 1; i < length; ++i)
            {
                const double step = std::abs(static_cast<double>(x[static_cast<std::size_t>(i)])
                                             - x[static_cast<std::size_t>(i - 1)]);
                ASSERT_LE(step, allowed) << "Doppler-free " << dopplerFree << ", channel " << c << ", sample " << i
                                         << " (count " << counts[i / segment] << ")";
            }
        }
    }
}

TEST(ParticleCountChange, NewParticlesNeitherZipNorLetTheInputThrough)
{
    // Every echo is 15 ms or more behind its impulse: anything in the 10 ms
    // after an impulse is a read head gliding in from zero delay or a fade
    // from a copy of the input.
    for (const bool dopplerFree : { false, true })
    {
        const AudioBuffer out = render(impulses, dopplerFree, true);
        double energy = 0.0;
        for (int c = 0; c < 12; ++c)
            for (int i = 0; i < length; ++i)
            {
                const double v = out[c][static_cast<std::size_t>(i)];
                energy += v * v;
                if (i % impulsePeriod < 480)
                {
                    ASSERT_EQ(v, 0.0) << "Doppler-free " << dopplerFree << ", channel " << c << ", sample " << i;
                }
            }
        EXPECT_GT(energy, 0.1) << "the echoes are there";
    }
}

TEST(ParticleCountChange, ParticlesThatStaySoundAsWithASteadyCount)
{
    for (const Signal signal : { sine, impulses })
        for (const bool dopplerFree : { false, true })
        {
            const AudioBuffer changing = render(signal, dopplerFree, true);
            expectSameStretch(changing, render(signal, dopplerFree, false, 32), 0, segment, "before any change");
            // Once the 88 leaving particles have faded out, only the first
            // eight remain, exactly as if nothing else had ever played.
            const int dropAt = 2 * segment;
            const AudioBuffer eight = render(signal, dopplerFree, false, 8);
            expectSameStretch(changing, eight, dropAt + fadeOutSamples, 3 * segment, "after the fade-out");

            // During the fade-out the leaving particles still sound.
            double difference = 0.0;
            for (int c = 0; c < 12; ++c)
                for (int i = dropAt; i < dropAt + 2400; ++i)
                    difference += std::abs(changing[c][static_cast<std::size_t>(i)] - eight[c][static_cast<std::size_t>(i)]);
            EXPECT_GT(difference, 0.01) << "Doppler-free " << dopplerFree;
        }
}
