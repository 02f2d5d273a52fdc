// The engine's block path under RealtimeSanitizer: every mode and layout,
// settings thrown around every block (counts, modes, switches, non-finite
// numbers), block sizes from 1 sample up, all inside a function marked
// nonblocking, so any allocation, lock or system call below it stops the
// program with a report. Built and run by scripts/sanitize.sh with clang 22
// and -fsanitize=realtime (its own target in that build only).
//
// With the argument --self-check the block path allocates on purpose, and
// the program must be stopped: that shows the sanitizer is really watching.

#include "DelayEngine.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#if ! (defined(__has_feature) && __has_feature(realtime_sanitizer))
#error "build with clang -fsanitize=realtime"
#endif

using namespace orvane;

namespace
{
// Set once in main before the first block and only read afterwards.
bool allocateOnPurpose = false;
// The pointer itself is volatile, so storing to it counts as a visible effect and the new/delete
// pair has to stay.
int* volatile kept = nullptr; // so the compiler cannot leave the allocation out

// The attribute covers everything called from here, so noise, random settings and the head
// orientation are made by the caller and passed in by reference. Settings and head go in before
// process so that this block already runs with them.
void runBlock(DelayEngine& engine, const EngineSettings& settings, const HeadOrientation& head,
              float* const* channels, int numChannels, int numSamples) [[clang::nonblocking]]
{
    engine.setSettings(settings);
    engine.setHeadOrientation(head);
    engine.process(channels, numChannels, numSamples);
    if (allocateOnPurpose)
    {
        kept = new int(numSamples);
        delete kept;
    }
}

// Draws come from the generator shared with main, so adding, removing or reordering one changes
// every later block of the run.
EngineSettings randomSettings(std::mt19937& random, int mode)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto pick = [&](double lo, double hi) { return lo + (hi - lo) * unit(random); };
    auto chance = [&](double p) { return unit(random) < p; };
    EngineSettings s;
    s.mode = mode;
    s.dopplerFree = chance(0.5);
    s.wallSnap = chance(0.3);
    s.roomSize = pick(3.0, 40.0);
    for (auto& ch : s.channels)
    {
        ch.time = pick(0.0, 5000.0);
        ch.gain = pick(-100.0, 12.0);
        ch.feedback = pick(0.0, 0.95);
        // The upper bound is practically never reached and the cast truncates, so this gives 0 to
        // 6: a draw of 0.99 makes 6.93, which becomes 6.
        ch.division = static_cast<int>(pick(0.0, 7.0));
        ch.timing = static_cast<int>(pick(0.0, 3.0));
        ch.active = chance(0.9);
    }
    s.linkAll = chance(0.2);
    s.lfeBypass = chance(0.5);
    for (auto& tap : s.taps)
    {
        tap.on = chance(0.7);
        // Gives 0 to 15, whatever the layout, so small layouts also get routings to channels they
        // do not have.
        tap.routing = static_cast<int>(pick(0.0, 16.0));
        tap.time = pick(0.0, 5000.0);
        tap.division = static_cast<int>(pick(0.0, 7.0));
        tap.timing = static_cast<int>(pick(0.0, 3.0));
        tap.gain = pick(-100.0, 12.0);
        tap.feedback = pick(0.0, 0.95);
        tap.azimuth = pick(-180.0, 180.0);
        tap.elevation = pick(0.0, 90.0);
        tap.distance = pick(0.0, 1.0);
    }
    s.particleCount = static_cast<int>(pick(1.0, 101.0));
    s.particlePattern = static_cast<int>(pick(0.0, 6.0));
    s.particleDistribution = static_cast<int>(pick(0.0, 4.0));
    s.particleTime = pick(0.0, 5000.0);
    s.particleGain = pick(-100.0, 12.0);
    s.particleFeedback = pick(0.0, 0.95);
    s.particleAzimuth = pick(-180.0, 180.0);
    s.particleElevation = pick(0.0, 90.0);
    s.particleTimeDiv = pick(0.0, 1.0);
    s.particleGainDiv = pick(0.0, 24.0);
    s.particlePanDiv = pick(0.0, 180.0);
    s.particleDistance = pick(0.0, 1.0);
    s.motionType = static_cast<int>(pick(0.0, 6.0));
    s.motionSpeed = pick(0.01, 4.0);
    s.tempoSync = chance(0.3);
    s.bpm = pick(40.0, 300.0);
    s.swing = pick(0.0, 100.0);
    s.dryWet = pick(0.0, 100.0);
    s.outputGain = pick(-24.0, 12.0);
    // With settings redrawn for every block, each of these switches is on in about 15 of 300
    // blocks and usually off again in the next, so both changes get exercised.
    s.kill = chance(0.05);
    s.bypass = chance(0.05);
    s.airAmount = pick(0.0, 1.0);
    s.lowCut = pick(20.0, 1000.0);
    s.highCut = pick(1000.0, 20000.0);
    s.headphones = chance(0.5);
    s.duckThreshold = pick(-60.0, 0.0);
    // A continuous draw would hardly ever give exactly 0, so that value gets its own share of the
    // blocks.
    s.duckDepth = chance(0.3) ? 0.0 : pick(-40.0, 0.0);
    s.duckRecovery = pick(20.0, 2000.0);
    s.freeze = chance(0.3);
    if (chance(0.05))
        s.channels[0].time = s.dryWet = std::numeric_limits<double>::quiet_NaN();
    return s;
}
} // namespace

int main(int argc, char** argv)
{
    allocateOnPurpose = argc > 1 && std::strcmp(argv[1], "--self-check") == 0;
    // A fixed seed repeats the same generator sequence on every run, so a report can be
    // reproduced.
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    constexpr int maxBlock = 512;
    long long blocks = 0;

    DelayEngine engine;
    for (const double rate : { 44100.0, 96000.0 })
        for (const int kind : { int(mono), int(stereo), int(surround51), int(surround71), int(surround712),
                                int(surround714), int(ambisonic1), int(ambisonicLayout(3)), int(ambisonic7) })
        {
            const int numChannels = channelCount(kind);
            // Sized for the largest block and never resized afterwards, which keeps the pointers
            // taken below valid.
            std::vector<std::vector<float>> buffer(static_cast<std::size_t>(numChannels),
                                                   std::vector<float>(maxBlock));
            std::vector<float*> pointers;
            for (auto& channel : buffer)
                pointers.push_back(channel.data());

            for (int mode = 0; mode < 3; ++mode)
            {
                engine.prepare(rate, maxBlock, static_cast<LayoutKind>(kind)); // allowed to allocate
                for (int b = 0; b < 300; ++b)
                {
                    // Blocks 0, 50, 100 and so on hold a single sample; the others hold 1 to 512,
                    // never more than prepare was told.
                    const int n = b % 50 == 0 ? 1 : 1 + static_cast<int>(random() % maxBlock);
                    // Processing works in place, so the whole buffer is refilled, which also
                    // clears out the infinite sample set below.
                    for (auto& channel : buffer)
                        for (auto& v : channel)
                            v = noise(random);
                    // Block 100 is one of the single-sample blocks, so only index 0 is sure to
                    // reach the engine.
                    if (b == 100)
                        buffer[0][0] = std::numeric_limits<float>::infinity();
                    const auto settings = randomSettings(random, mode);
                    // A head that turns now and then, at times to nothing usable.
                    const double turn = static_cast<double>(random() % 720) - 360.0;
                    // The zero quaternion is tested first and wins where both conditions hold, as
                    // at block 3. Block 6 turns by the drawn angles and block 4 gets the default.
                    // The angle is drawn in all three cases.
                    const HeadOrientation head = b % 7 == 3 ? HeadOrientation { 0.0, 0.0, 0.0, 0.0 }
                                                 : b % 3 == 0 ? HeadOrientation::fromYawPitchRoll(turn, turn / 4.0, turn / 2.0)
                                                              : HeadOrientation {};
                    runBlock(engine, settings, head, pointers.data(), numChannels, n);
                    ++blocks;
                }
                engine.reset();
            }
        }
    // Reached only when nothing stopped the program: 2 rates x 9 layouts x 3 modes x 300 blocks =
    // 16200. With --self-check, getting here means the sanitizer missed the allocation.
    std::printf("engine realtime check: %lld blocks, nothing reported\n", blocks);
    return 0;
}
