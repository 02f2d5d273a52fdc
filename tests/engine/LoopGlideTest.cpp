// Loop playback through the engine: each time the host's loop wraps, the
// motion starts the passage again from the loop's start, and the speakers
// glide there rather than jump, taking about the same time at 64- and
// 512-sample blocks; every lap after the first sounds the same.

#include "EngineTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

using namespace orvane;
using namespace orvane::testing;

namespace
{
constexpr double rate = 48000.0;
constexpr long long loopStart = 480000; // 10 s into the timeline
// 1.3 s: a voice turning at 0.5 Hz is 234 degrees further round at the loop's
// end than at its start. Not a whole number of 512-sample blocks: the host
// shortens the last block of each lap.
constexpr int loopLength = 62400;
constexpr int laps = 4;
// A steady input: every output sample is then its speaker's level.
constexpr float steadyInput = 0.5f;
// Before the loop's start, long enough to fill every line the voices read.
constexpr int preroll = 48 * 512;
constexpr int afterWrap = 8192;

struct LoopCase
{
    const char* name;
    LayoutKind kind;
    int mode;
    bool headphones;
    int blockSize;
    // How much faster than a straight line over 20 ms from the old level to
    // the new one a level may change at its steepest. On speakers the glide
    // is that line; at the ears each virtual speaker's glide reaches them
    // through its own response, which steepens the start of the slope (the
    // more so as the responses carry the steady level, their lowest
    // frequencies, a little weaker than their middle: the headphones' timbre
    // equalisation takes the bass down where panned echoes sum).
    float steepness;
};

void PrintTo(const LoopCase& c, std::ostream* os)
{
    *os << c.name << " in " << c.blockSize << "-sample blocks";
}

EngineSettings turningAt(const LoopCase& c)
{
    auto s = spatialSettings(c.mode);
    s.taps[0] = plainTap(2.0, 0.0);
    s.taps[1] = plainTap(35.0, 100.0, 30.0);
    s.particleFeedback = 0.0;
    s.headphones = c.headphones;
    s.motionType = motionRotateCw;
    s.motionSpeed = 0.5;
    return s;
}

// Renders the steady input through blocks that start where `positions`
// says on the timeline, each `lengths` long.
AudioBuffer render(const LoopCase& c, const std::vector<long long>& positions, const std::vector<int>& lengths)
{
    DelayEngine engine;
    engine.prepare(rate, 512, c.kind);
    engine.setSettings(turningAt(c));
    int total = 0;
    for (const int n : lengths)
        total += n;
    AudioBuffer buffer(channelCount(c.kind), total);
    for (auto& channel : buffer.data)
        std::fill(channel.begin(), channel.end(), steadyInput);
    int offset = 0;
    for (std::size_t b = 0; b < positions.size(); ++b)
    {
        engine.setMotionClock(positions[b]);
        auto p = buffer.at(offset);
        engine.process(p.data(), buffer.numChannels(), lengths[b]);
        offset += lengths[b];
    }
    return buffer;
}

// The loop played `laps` times from its start, the last block of each lap
// ending at the loop's end.
AudioBuffer renderLoop(const LoopCase& c)
{
    std::vector<long long> positions;
    std::vector<int> lengths;
    for (int lap = 0; lap < laps; ++lap)
        for (int p = 0; p < loopLength; p += c.blockSize)
        {
            positions.push_back(loopStart + p);
            lengths.push_back(std::min(c.blockSize, loopLength - p));
        }
    return render(c, positions, lengths);
}

// Straight through from before the loop's start, with no jump.
AudioBuffer renderStraight(const LoopCase& c)
{
    std::vector<long long> positions;
    std::vector<int> lengths;
    for (int p = -preroll; p < afterWrap; p += c.blockSize)
    {
        positions.push_back(loopStart + p);
        lengths.push_back(c.blockSize);
    }
    return render(c, positions, lengths);
}

// The largest change of any speaker's level from one sample to the next.
float largestStep(const AudioBuffer& x, int from, int to)
{
    float largest = 0.0f;
    for (const auto& channel : x.data)
        for (int i = std::max(from, 1); i < to; ++i)
            largest = std::max(largest, std::abs(channel[static_cast<std::size_t>(i)] - channel[static_cast<std::size_t>(i - 1)]));
    return largest;
}

// Samples after `from` until every speaker of `x` stays within `tolerance` of
// `reference` from `referenceFrom` on.
int samplesUntilSettled(const AudioBuffer& x, int from, const AudioBuffer& reference, int referenceFrom, int count,
                        float tolerance)
{
    int settled = 0;
    for (int c = 0; c < x.numChannels(); ++c)
        for (int i = 0; i < count; ++i)
            if (std::abs(x[c][static_cast<std::size_t>(from + i)] - reference[c][static_cast<std::size_t>(referenceFrom + i)])
                > tolerance)
                settled = std::max(settled, i + 1);
    return settled;
}

class LoopGlide : public ::testing::TestWithParam<LoopCase>
{
};
} // namespace

TEST_P(LoopGlide, TheSpeakersGlideToTheLoopsStartInAbout20MsAndEveryLapSoundsTheSame)
{
    const LoopCase& c = GetParam();
    const AudioBuffer looped = renderLoop(c);
    const AudioBuffer straight = renderStraight(c);

    // Into the third lap, the lines long full: from the wrap on, the loop
    // glides to where playing straight into the loop's start stands.
    const int wrap = 2 * loopLength;
    const int glide = samplesUntilSettled(looped, wrap, straight, preroll, afterWrap, 1e-4f);
    const double glideMs = glide * 1000.0 / rate;
    EXPECT_GT(glideMs, 18.0);
    EXPECT_LT(glideMs, 25.0);

    // The jump's size: how far a speaker's level stands from its new place
    // as the wrap lands.
    float jump = 0.0f;
    for (int ch = 0; ch < looped.numChannels(); ++ch)
        for (int i = 0; i < afterWrap; ++i)
            jump = std::max(jump, std::abs(looped[ch][static_cast<std::size_t>(wrap + i)]
                                           - straight[ch][static_cast<std::size_t>(preroll + i)]));
    const float steepest = largestStep(looped, wrap - 64, wrap + afterWrap);
    const float straightLine = jump / static_cast<float>(0.020 * rate);
    EXPECT_GT(jump, 0.1f) << "the wrap moves the field";
    EXPECT_LT(steepest, c.steepness * straightLine) << "the level slides rather than jumps";

    RecordProperty("glideMs", std::to_string(glideMs));
    RecordProperty("jump", std::to_string(jump));
    RecordProperty("largestStepAtWrap", std::to_string(steepest));

    for (int lap = 2; lap < laps; ++lap)
        for (int ch = 0; ch < looped.numChannels(); ++ch)
        {
            const auto previous = looped[ch].begin() + (lap - 1) * loopLength;
            ASSERT_TRUE(std::equal(previous, previous + loopLength, previous + loopLength))
                << "lap " << lap + 1 << " differs from the one before on channel " << ch;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Engine, LoopGlide,
    ::testing::Values(LoopCase { "Taps51", surround51, 1, false, 64, 1.5f },
                      LoopCase { "Taps51", surround51, 1, false, 512, 1.5f },
                      LoopCase { "Particles714", surround714, 2, false, 64, 1.5f },
                      LoopCase { "Particles714", surround714, 2, false, 512, 1.5f },
                      LoopCase { "TapsStereo", stereo, 1, false, 64, 1.5f },
                      LoopCase { "TapsStereo", stereo, 1, false, 512, 1.5f },
                      LoopCase { "TapsHeadphones", stereo, 1, true, 64, 5.5f },
                      LoopCase { "TapsHeadphones", stereo, 1, true, 512, 5.5f }),
    [](const ::testing::TestParamInfo<LoopCase>& loop) {
        return std::string(loop.param.name) + "Blocks" + std::to_string(loop.param.blockSize);
    });

// Without a jump nothing glides: playing on from the start of the timeline
// renders bit for bit what the motion's own clock does without a host
// transport, the first block included, which places the speakers at once.
TEST(LoopGlide, PlayingStraightOnFromTheTimelinesStartGlidesNothing)
{
    const LoopCase c { "Taps51", surround51, 1, false, 64, 1.5f };
    constexpr int blocks = 400;
    const std::vector<int> lengths(blocks, c.blockSize);
    std::vector<long long> positions;
    for (int b = 0; b < blocks; ++b)
        positions.push_back(static_cast<long long>(b) * c.blockSize);
    const AudioBuffer following = render(c, positions, lengths);

    DelayEngine engine;
    engine.prepare(rate, 512, c.kind);
    engine.setSettings(turningAt(c));
    AudioBuffer alone(channelCount(c.kind), blocks * c.blockSize);
    for (auto& channel : alone.data)
        std::fill(channel.begin(), channel.end(), steadyInput);
    processAll(engine, alone, c.blockSize);
    EXPECT_TRUE(following.data == alone.data);
}
