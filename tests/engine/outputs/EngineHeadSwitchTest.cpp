// A head of the listener's own for headphones: handed to a playing engine
// off the audio thread, switched to by the Output switch's fade, and taken
// up by every prepare after.

#include "../support/AllocationCounter.h"
#include "../support/BuiltInSetCopy.h"
#include "EngineTestHelpers.h"
#include "HrtfTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace orvane;
using namespace orvane::testing;

namespace
{
constexpr double rate = 44100.0;

EngineSettings leftTapOnHeadphones()
{
    auto s = spatialSettings(1);
    for (auto& tap : s.taps)
        tap.on = false;
    s.taps[0] = plainTap(10.0, -90.0);
    s.headphones = true;
    return s;
}

// Blocks of 256 over [from, to), counting what the engine allocates.
std::size_t processCounting(DelayEngine& engine, AudioBuffer& buffer, int from, int to)
{
    std::size_t allocations = 0;
    for (int start = from; start < to; start += 256)
    {
        auto pointers = buffer.at(start);
        const std::size_t before = allocationCount();
        engine.process(pointers.data(), buffer.numChannels(), std::min(256, to - start));
        allocations += allocationCount() - before;
    }
    return allocations;
}

// A steady tone through the tap, so every sample of both ears carries echo.
void tone(AudioBuffer& buffer, int from, int to)
{
    for (int c = 0; c < buffer.numChannels(); ++c)
        for (int i = from; i < to; ++i)
            buffer[c][static_cast<std::size_t>(i)] = static_cast<float>(0.5 * std::sin(0.5 * i)); // 3.5 kHz
}

double energy(const std::vector<float>& x, int from, int to)
{
    double e = 0.0;
    for (int i = from; i < to; ++i)
        e += static_cast<double>(x[static_cast<std::size_t>(i)]) * x[static_cast<std::size_t>(i)];
    return e;
}
} // namespace

TEST(EngineHeadSwitch, AHeadOfferedWhilePlayingFadesOverAndKeepsEveryPrepare)
{
    // A head whose right ear hears what the built-in left ear does.
    const auto swappedHead = builtInSetCopy(true, rate);
    const auto swapped = swappedHead.view();
    DelayEngine engine;
    EXPECT_FALSE(engine.offerHead(&swapped)) << "nothing to switch before a prepare";
    engine.setHead(nullptr);
    prepareWith(engine, rate, stereo, leftTapOnHeadphones());

    AudioBuffer buffer(2, 44100);
    tone(buffer, 0, buffer.numSamples());
    processRange(engine, buffer, 0, 8820, 256);
    EXPECT_GT(energy(buffer[0], 4410, 8820), 4.0 * energy(buffer[1], 4410, 8820)) << "the left ear hears the left";

    ASSERT_TRUE(engine.offerHead(&swapped));
    EXPECT_FALSE(engine.offerHead(&swapped)) << "one offer at a time";
    // The audio thread switches without allocating or freeing anything.
    EXPECT_EQ(processCounting(engine, buffer, 8820, 22050), 0u);
    EXPECT_TRUE(engine.headTaken());
    EXPECT_GT(energy(buffer[1], 13230, 22050), 4.0 * energy(buffer[0], 13230, 22050)) << "now the right ear does";

    // The fade: each ear's level (in 32-sample windows) falls to silence and
    // rises again on the new head, never stepping by more than a tenth of
    // the level it had; swapped at once, the ears would step at the switch.
    for (int c = 0; c < 2; ++c)
    {
        const double level = std::sqrt(energy(buffer[c], 4410, 8820) / 4410.0);
        double previous = level, quietest = level, largestStep = 0.0;
        for (int i = 8820; i < 13230; i += 32)
        {
            const double rms = std::sqrt(energy(buffer[c], i, i + 32) / 32.0);
            largestStep = std::max(largestStep, std::abs(rms - previous));
            quietest = std::min(quietest, rms);
            previous = rms;
        }
        EXPECT_LT(quietest, 0.1 * level) << "ear " << c;
        EXPECT_LT(largestStep, 0.1 * std::max(level, previous)) << "ear " << c;
    }

    // A prepare keeps the head; a second switch goes back.
    engine.collectRetiredHead();
    prepareWith(engine, rate, stereo, leftTapOnHeadphones());
    processRange(engine, buffer, 22050, 30870, 256);
    EXPECT_GT(energy(buffer[1], 26460, 30870), 4.0 * energy(buffer[0], 26460, 30870));
    ASSERT_TRUE(engine.offerHead(nullptr));
    processRange(engine, buffer, 30870, 44100, 256);
    EXPECT_GT(energy(buffer[0], 39690, 44100), 4.0 * energy(buffer[1], 39690, 44100)) << "the built-in head again";
}

TEST(EngineHeadSwitch, WhileTheHeadphonesDoNotRenderTheHeadWaitsForThem)
{
    // A head whose right ear hears what the built-in left ear does.
    const auto swappedHead = builtInSetCopy(true, rate);
    const auto swapped = swappedHead.view();
    for (LayoutKind kind : { mono, surround714, ambisonicLayout(3) })
    {
        DelayEngine engine;
        prepareWith(engine, rate, kind, leftTapOnHeadphones());
        EXPECT_FALSE(engine.offerHead(&swapped)) << "no headphones on layout " << kind;
    }
    // On a stereo track with Output on Speakers the head goes in at once,
    // and the speakers sound exactly as before.
    auto s = leftTapOnHeadphones();
    s.headphones = false;
    DelayEngine plain, switched;
    prepareWith(plain, rate, stereo, s);
    prepareWith(switched, rate, stereo, s);
    ASSERT_TRUE(switched.offerHead(&swapped));
    AudioBuffer a(2, 4096), b(2, 4096);
    tone(a, 0, 4096);
    tone(b, 0, 4096);
    processAll(plain, a, 256);
    processAll(switched, b, 256);
    EXPECT_TRUE(switched.headTaken());
    EXPECT_EQ(a.data, b.data);
}

// Two offers that cross: the owner's side collected the renderer handed
// back just before the audio thread took the last offer, and offers again.
// The audio thread hands back one renderer at a time, so the new offer waits
// until the one handed back is collected, rather than drop it.
TEST(EngineHeadSwitch, AnOfferWaitsForTheRendererHandedBackBeforeIt)
{
    const auto swappedHead = builtInSetCopy(true, rate);
    const auto swapped = swappedHead.view();
    auto s = leftTapOnHeadphones();
    s.headphones = false; // the head goes in at the next block
    DelayEngine engine;
    prepareWith(engine, rate, stereo, s);
    AudioBuffer buffer(2, 1024);

    auto first = HeadphoneOutput::buildHead(&swapped, engine.headRate());
    ASSERT_TRUE(engine.offerBuiltHead(first));
    processRange(engine, buffer, 0, 256, 256);
    ASSERT_TRUE(engine.headTaken());

    auto second = HeadphoneOutput::buildHead(nullptr, engine.headRate());
    ASSERT_TRUE(engine.offerBuiltHead(second));
    EXPECT_EQ(second.renderer, nullptr);
    processRange(engine, buffer, 256, 512, 256);
    EXPECT_FALSE(engine.headTaken()) << "taken now, it would drop the renderer handed back first";
    engine.collectRetiredHead();
    EXPECT_EQ(processCounting(engine, buffer, 512, 768), 0u);
    EXPECT_TRUE(engine.headTaken());

    // A renderer built for another rate is refused and stays with its
    // builder.
    auto otherRate = HeadphoneOutput::buildHead(&swapped, 48000.0);
    EXPECT_FALSE(engine.offerBuiltHead(otherRate));
    EXPECT_NE(otherRate.renderer, nullptr);
}

// Prepared for another layout after a stereo one, the engine renders no
// headphones: nothing is built for the stereo rate it had, nor taken.
TEST(EngineHeadSwitch, AfterAPrepareOffStereoNoRendererIsBuiltForTheOldRate)
{
    const auto swappedHead = builtInSetCopy(true, rate);
    const auto swapped = swappedHead.view();
    DelayEngine engine;
    prepareWith(engine, rate, stereo, leftTapOnHeadphones());
    prepareWith(engine, rate, surround51, leftTapOnHeadphones());
    EXPECT_EQ(engine.headRate(), 0.0);
    EXPECT_FALSE(engine.offerHead(&swapped));
    EXPECT_TRUE(engine.headTaken()) << "no offer built for a stereo track";
    auto built = HeadphoneOutput::buildHead(&swapped, rate);
    EXPECT_FALSE(engine.offerBuiltHead(built));
}
