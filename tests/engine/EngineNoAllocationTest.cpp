// The audio thread must never allocate: the test program's counting global
// operator new, read just before and after every setSettings and process call.

#include "AllocationCounter.h"
#include "EngineTestHelpers.h"

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::testing;

namespace
{
// A settings snapshot that differs from the one before in every channel
// parameter and in most global switches.
EngineSettings settingsForBlock(int block)
{
    EngineSettings s;
    for (int c = 0; c < maxChannels; ++c)
    {
        auto& ch = s.channels[c];
        ch.time = 1.0 + 37.0 * ((block * 7 + c * 3) % 131);
        ch.gain = -24.0 + (block + c) % 30;
        ch.feedback = 0.01 * ((block * 13 + c) % 100);
        ch.division = (block + c) % 9 - 1;
        ch.timing = (block + c) % 4;
        ch.active = (block + c) % 5 != 0;
    }
    s.tempoSync = block % 3 == 0;
    s.swing = 10.0 * (block % 11);
    s.bpm = 60.0 + block % 200;
    s.linkAll = block % 4 == 1;
    s.bypass = block % 7 == 3;
    s.kill = block % 6 == 2;
    s.dopplerFree = block % 5 < 2;
    s.wallSnap = block % 8 == 5;
    s.roomSize = 2.0 + block % 45;
    s.lfeBypass = block % 2 == 0;
    s.dryWet = 10.0 * (block % 11);
    s.outputGain = -12.0 + block % 13;
    s.airAmount = 0.1 * (block % 11);
    s.lowCut = block % 3 == 1 ? 200.0 : 20.0;
    s.highCut = block % 3 == 2 ? 3000.0 : 20000.0;
    s.motionType = block % 6;
    s.mode = block % 9 == 4 ? 1 : 0;
    s.taps[block % numTaps].on = true;
    return s;
}
} // namespace

TEST(EngineNoAllocation, ProcessAndSetSettingsNeverAllocate)
{
    DelayEngine engine;
    engine.prepare(48000.0, 512, surround714);
    engine.setSettings(EngineSettings {});
    AudioBuffer buffer(12, 512);
    std::vector<EngineSettings> blocks;
    for (int b = 0; b < 200; ++b)
        blocks.push_back(settingsForBlock(b));

    for (int b = 0; b < 200; ++b)
    {
        for (auto& channel : buffer.data)
            for (std::size_t i = 0; i < channel.size(); ++i)
                channel[i] = (i + static_cast<std::size_t>(b)) % 97 == 0 ? 1.0f : 0.0f;
        const int numSamples = 1 + (b * 37) % 512;

        const std::size_t before = allocationCount();
        engine.setSettings(blocks[static_cast<std::size_t>(b)]);
        engine.process(buffer.pointers.data(), 12, numSamples);
        ASSERT_EQ(allocationCount() - before, 0u) << "block " << b;
    }
}
