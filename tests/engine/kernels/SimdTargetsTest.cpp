// Every instruction set the voice kernels are compiled for gives the same
// output, bit for bit: each available one is forced in turn and compared with
// the baseline (SSE2) path, which runs on any x86-64 CPU. A tolerance would
// hide a fused multiply-add, which rounds once where the baseline rounds twice.

#include "EngineTestHelpers.h"
#include "SimdTarget.h"

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::testing;

namespace
{
struct Case
{
    const char* name;
    int mode;
    bool dopplerFree;
    bool ducking = false;
};

AudioBuffer render(const Case& c, LayoutKind kind = surround714)
{
    EngineSettings s;
    s.mode = c.mode;
    s.dopplerFree = c.dopplerFree;
    s.motionType = motionFloat;
    s.motionSpeed = 2.0;
    s.particleCount = 100;
    s.particleTime = 40.0;
    s.particleTimeDiv = 0.6;
    s.particleFeedback = 0.5;
    for (int j = 0; j < numTaps; ++j)
    {
        s.taps[j].on = true;
        s.taps[j].time = 5.0 + 3.1 * j;
        s.taps[j].azimuth = -170.0 + 21.0 * j;
        s.taps[j].feedback = 0.4;
    }
    for (int ch = 0; ch < maxChannels; ++ch)
        s.channels[ch].time = 4.0 + 1.7 * ch;
    s.airAmount = 0.7;
    if (c.ducking)
    {
        // The noise hovers about the threshold, so the cut moves with the
        // level the detector hears.
        s.duckThreshold = -3.0;
        s.duckDepth = -20.0;
        s.duckRecovery = 30.0;
    }

    DelayEngine engine;
    engine.prepare(48000.0, 97, kind);
    const int numChannels = channelCount(kind);
    AudioBuffer buffer(numChannels, 9000);
    unsigned seed = 7u;
    for (auto& channel : buffer.data)
        for (auto& x : channel)
            x = static_cast<float>(((seed = seed * 1664525u + 1013904223u) >> 8) / 16777216.0 - 0.5);
    for (int start = 0; start < buffer.numSamples(); start += 97)
    {
        // Times that keep moving: glides, crossfades and fresh clouds.
        s.particleTime = 40.0 + (start / 970) * 7.0;
        for (int j = 0; j < numTaps; ++j)
            s.taps[j].time = 5.0 + 3.1 * j + (start / 1940) * 2.0;
        s.channels[0].time = start < 4500 ? 4.0 : 9.0;
        engine.setSettings(s);
        auto p = buffer.at(start);
        engine.process(p.data(), numChannels, std::min(97, buffer.numSamples() - start));
    }
    return buffer;
}
} // namespace

TEST(SimdTargets, EveryCompiledPathMatchesTheBaseline)
{
    const Case cases[] { { "channels", 0, false }, { "taps", 1, false }, { "taps, Doppler-free", 1, true },
                         { "particles", 2, false }, { "particles, Doppler-free", 2, true },
                         { "channels, ducking", 0, false, true } };
    ASSERT_TRUE(simd::forceTarget(simd::Target::baseline));
    std::vector<AudioBuffer> reference;
    for (const auto& c : cases)
        reference.push_back(render(c));

    int compared = 0;
    for (int t = 1; t < simd::numTargets; ++t)
    {
        const auto target = static_cast<simd::Target>(t);
        if (! simd::forceTarget(target))
            continue;
        ++compared;
        for (std::size_t i = 0; i < std::size(cases); ++i)
        {
            const AudioBuffer out = render(cases[i]);
            int differing = 0;
            for (int ch = 0; ch < 12; ++ch)
                for (int s = 0; s < out.numSamples(); ++s)
                    differing += out[ch][static_cast<std::size_t>(s)] != reference[i][ch][static_cast<std::size_t>(s)];
            EXPECT_EQ(differing, 0) << simd::targetName(target) << ", " << cases[i].name;
        }
    }
    simd::forceTarget(simd::bestTarget());
    RecordProperty("targets compared with the baseline", compared);
    // This machine runs at least one target beyond the baseline.
    EXPECT_GE(compared, 1);
}

// A field's mixing uses fused multiply-adds where the CPU has them (AVX2 and
// up): those paths render the same bits as each other, and the paths
// without differ from them by a rounding, far below anything audible.
TEST(SimdTargets, FieldsMatchAcrossInstructionSetsWithinARounding)
{
    const LayoutKind field = ambisonicLayout(3);
    const Case cases[] { { "channels", 0, false }, { "taps", 1, false }, { "particles", 2, false } };
    std::vector<AudioBuffer> baseline, fused;
    ASSERT_TRUE(simd::forceTarget(simd::Target::baseline));
    for (const auto& c : cases)
        baseline.push_back(render(c, field));
    for (int t = 1; t < simd::numTargets; ++t)
    {
        const auto target = static_cast<simd::Target>(t);
        if (! simd::forceTarget(target))
            continue;
        const bool hasFma = target == simd::Target::avx2 || target == simd::Target::avx512;
        for (std::size_t i = 0; i < std::size(cases); ++i)
        {
            const AudioBuffer out = render(cases[i], field);
            double largest = 0.0;
            int differingFromFused = 0;
            for (int ch = 0; ch < out.numChannels(); ++ch)
                for (std::size_t s = 0; s < out[ch].size(); ++s)
                {
                    largest = std::max(largest, std::abs(static_cast<double>(out[ch][s]) - baseline[i][ch][s]));
                    if (hasFma && ! fused.empty() && i < fused.size())
                        differingFromFused += out[ch][s] != fused[i][ch][s];
                }
            EXPECT_LT(largest, 1e-5) << simd::targetName(target) << ", " << cases[i].name;
            EXPECT_EQ(differingFromFused, 0) << simd::targetName(target) << ", " << cases[i].name;
            if (hasFma && fused.size() < std::size(cases))
                fused.push_back(out);
        }
    }
    simd::forceTarget(simd::bestTarget());
}
