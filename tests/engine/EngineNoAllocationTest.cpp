// The audio thread must never allocate: the test program's counting global
// operator new, read just before and after every setSettings and process call.

#include "../support/AllocationCounter.h"
#include "EngineTestHelpers.h"

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::testing;

namespace
{
// A settings snapshot that differs from the one before in every channel, tap
// and particle parameter and in most global switches, and cycles the mode.
EngineSettings settingsForBlock(int block)
{
    // Each value is a remainder of block, so the sequence is the same on every run and a failing
    // block number can be replayed.
    EngineSettings s;
    for (int c = 0; c < maxChannels; ++c)
    {
        auto& ch = s.channels[c];
        // Stepping by 7 modulo 131 moves the time on every block, between 1 and 4811: block 0
        // gives channel 0 a time of 1, block 1 gives 260.
        ch.time = 1.0 + 37.0 * ((block * 7 + c * 3) % 131);
        ch.gain = -24.0 + (block + c) % 30;
        ch.feedback = 0.01 * ((block * 13 + c) % 100);
        ch.division = (block + c) % 9 - 1;
        ch.timing = (block + c) % 4;
        ch.active = (block + c) % 5 != 0;
    }
    for (int j = 0; j < numTaps; ++j)
    {
        auto& tap = s.taps[j];
        tap.on = (block + j) % 3 != 0;
        tap.routing = (block + j) % 19 - 2;
        tap.time = 0.5 + 41.0 * ((block * 5 + j) % 120);
        tap.division = (block + j) % 9 - 1;
        tap.timing = (block + 2 * j) % 4;
        tap.gain = -100.0 + (block * 3 + j) % 110;
        // Runs from -0.05 to about 1.04, so values below zero and above one go in too, as with the
        // distance below.
        tap.feedback = 0.011 * ((block * 7 + j) % 100) - 0.05;
        tap.azimuth = -200.0 + 17.0 * ((block + j) % 25);
        tap.elevation = -10.0 + 11.0 * ((block + j) % 10);
        tap.distance = 0.1 * ((block + j) % 12) - 0.05;
    }
    s.particleCount = 1 + (block * 37) % 110;
    // The pattern changes every block and the distribution every four, so eight blocks in a row
    // cover all eight pairs.
    s.particlePattern = block % 4;
    s.particleDistribution = (block / 4) % 2;
    // Jumps by about 400 rather than drifting: blocks 3, 4 and 5 give 2.5, 402 and 402.5.
    s.particleTime = 0.5 * block + (block % 3 == 0 ? 1.0 : 400.0);
    s.particleGain = -60.0 + (block * 11) % 75;
    s.particleFeedback = 0.01 * ((block * 7) % 100);
    s.particleAzimuth = -180.0 + (block * 23) % 360;
    s.particleElevation = (block * 13) % 91;
    s.particleTimeDiv = 0.01 * ((block * 3) % 101);
    s.particleGainDiv = (block * 5) % 25;
    s.particlePanDiv = (block * 17) % 181;
    s.particleDistance = 0.01 * ((block * 9) % 101);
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
    s.motionSpeed = 0.01 + 0.37 * (block % 11);
    s.duckThreshold = -60.0 + block % 61;
    s.duckDepth = block % 4 == 0 ? 0.0 : -static_cast<double>(block % 41);
    s.duckRecovery = 20.0 + 41.0 * (block % 49);
    // On for five blocks in fifteen, out of step with the mode's runs of three: blocks 5 to 9 stay
    // frozen while the mode goes from 1 to 2 to 0.
    s.freeze = (block / 5) % 3 == 1;
    s.headphones = block % 4 != 1;
    // Runs of a few blocks per mode, so voices play on after their targets change.
    s.mode = (block / 3) % 3;
    return s;
}
} // namespace

TEST(EngineNoAllocation, ProcessAndSetSettingsNeverAllocate)
{
    // Built ahead because push_back allocates, and that must not fall between the two counter
    // readings.
    std::vector<EngineSettings> blocks;
    for (int b = 0; b < 240; ++b)
        blocks.push_back(settingsForBlock(b));

    for (const auto kind : { surround714, surround51, stereo, ambisonic1, ambisonic7 })
    {
        DelayEngine engine;
        engine.prepare(48000.0, 512, kind);
        engine.setSettings(EngineSettings {});
        const int numChannels = channelCount(kind);
        AudioBuffer buffer(numChannels, 512);

        for (int b = 0; b < 240; ++b)
        {
            // Refilled each time since process writes its output into the same buffer.
            for (auto& channel : buffer.data)
                for (std::size_t i = 0; i < channel.size(); ++i)
                    channel[i] = (i + static_cast<std::size_t>(b)) % 97 == 0 ? 1.0f : 0.0f;
            // Lengths jump about between 1 and 512, the size given to prepare: 1, 38, 75 and so
            // on.
            const int numSamples = 1 + (b * 37) % 512;

            // Only the three engine calls may stand between this reading and the check.
            const std::size_t before = allocationCount();
            engine.setSettings(blocks[static_cast<std::size_t>(b)]);
            engine.setHeadOrientation(HeadOrientation::fromYawPitchRoll(7.0 * b, b % 40, -(b % 30)));
            engine.process(buffer.pointers.data(), numChannels, numSamples);
            ASSERT_EQ(allocationCount() - before, 0u) << "layout " << kind << " block " << b;
        }
        // An engine that played nothing would pass the count too, so particles must still be
        // active after the last block, which runs in mode 1.
        EXPECT_GT(engine.display().activeParticles, 0);
    }
}
