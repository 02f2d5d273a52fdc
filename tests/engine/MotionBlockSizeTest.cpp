// Motion sounds the same whatever the host's block: a bounce in blocks of
// thousands of samples moves the echoes as playback in blocks of 64 does.
// Each case is rendered in blocks of 64 and of other sizes, and compared
// every 10 ms, channel by channel.
#include "EngineTestHelpers.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace orvane::testing
{
namespace
{
constexpr double rate = 48000.0;
constexpr int window = 480; // 10 ms
constexpr int length = 48000;
constexpr double fastestSpeed = 4.0;

struct MotionCase
{
    const char* name;
    int mode;
    LayoutKind layout;
    bool headphones;
    int motion;
};

void PrintTo(const MotionCase& c, std::ostream* os) { *os << c.name; }

EngineSettings settingsFor(const MotionCase& c)
{
    EngineSettings s = spatialSettings(c.mode);
    s.headphones = c.headphones;
    s.motionType = c.motion;
    s.motionSpeed = fastestSpeed;
    s.taps[0] = plainTap(5.0, 30.0, 20.0);
    s.taps[1] = plainTap(11.0, -100.0);
    singleParticle(s, 7.0, 0.0);
    s.particleCount = 12;
    s.particlePanDiv = 100.0;
    return s;
}

// A 1 kHz sine on the first channel: ten whole periods a window, so a
// window's energy does not depend on where it starts in the wave.
AudioBuffer rendered(const MotionCase& c, int blockSize)
{
    DelayEngine engine;
    engine.prepare(rate, blockSize, c.layout);
    engine.setSettings(settingsFor(c));
    AudioBuffer buffer(channelCount(c.layout), length);
    for (int i = 0; i < length; ++i)
        buffer[0][static_cast<std::size_t>(i)] = static_cast<float>(0.25 * std::sin(2.0 * M_PI * 1000.0 * i / rate));
    processAll(engine, buffer, blockSize);
    return buffer;
}

double windowEnergy(const std::vector<float>& x, int from)
{
    double sum = 0.0;
    for (int i = from; i < from + window; ++i)
        sum += static_cast<double>(x[static_cast<std::size_t>(i)]) * x[static_cast<std::size_t>(i)];
    return sum;
}

double decibels(double energyRatio) { return 10.0 * std::log10(energyRatio); }

class MotionBlockSize : public ::testing::TestWithParam<MotionCase>
{
};

// Every window after the first echoes, each channel's share of the
// window's energy is within 0.1 % of what it is in blocks of 64, and the
// window's whole energy within 0.01 dB.
TEST_P(MotionBlockSize, EveryBlockSizeMovesTheEchoesAlike)
{
    const MotionCase& c = GetParam();
    const AudioBuffer reference = rendered(c, 64);
    for (int blockSize : { 32, 100, 512, 4096, 8192 })
    {
        SCOPED_TRACE("blocks of " + std::to_string(blockSize));
        const AudioBuffer other = rendered(c, blockSize);
        double worstShare = 0.0, worstTotal = 0.0;
        for (int from = 2 * window; from + window <= length; from += window)
        {
            std::vector<double> energy, otherEnergy;
            double total = 0.0, otherTotal = 0.0;
            for (int ch = 0; ch < reference.numChannels(); ++ch)
            {
                energy.push_back(windowEnergy(reference[ch], from));
                otherEnergy.push_back(windowEnergy(other[ch], from));
                total += energy.back();
                otherTotal += otherEnergy.back();
            }
            ASSERT_GT(total, 1.0) << "the echoes sound at " << from;
            worstTotal = std::max(worstTotal, std::abs(decibels(otherTotal / total)));
            for (std::size_t ch = 0; ch < energy.size(); ++ch)
                worstShare = std::max(worstShare, std::abs(otherEnergy[ch] / otherTotal - energy[ch] / total));
        }
        EXPECT_LT(worstShare, 0.001);
        EXPECT_LT(worstTotal, 0.01);
    }
}

const MotionCase cases[] {
    { "TapsRotateStereo", 1, stereo, false, motionRotateCw },
    { "TapsRotateHeadphones", 1, stereo, true, motionRotateCcw },
    { "TapsFloat714", 1, surround714, false, motionFloat },
    { "TapsRotate714", 1, surround714, false, motionRotateCw },
    { "TapsRandomAmbix3", 1, ambisonicLayout(3), false, motionRandom },
    { "TapsRotateAmbix7", 1, ambisonicLayout(7), false, motionRotateCw },
    { "ParticlesFloat51", 2, surround51, false, motionFloat },
    { "ParticlesUpDown712", 2, surround712, false, motionUpDown },
    { "ParticlesRotateAmbix7", 2, ambisonicLayout(7), false, motionRotateCw },
};

INSTANTIATE_TEST_SUITE_P(Engine, MotionBlockSize, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<MotionCase>& motionCase) { return std::string(motionCase.param.name); });

} // namespace
} // namespace orvane::testing
