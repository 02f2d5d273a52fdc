/*
 * Plays known signals through the processor and reads the values it publishes in displayState.
 * prepareLayout must come before run, which sends blocks of the 256 samples announced there. The
 * tests go from the values before any block, through silence, to a 5.1 signal that is first
 * processed and then bypassed.
 */
#include "ProcessorFixture.h"

// What the editor reads after real blocks.

namespace
{
// A failed ASSERT_TRUE leaves only this helper, not the test that called it, and prepareToPlay is
// then skipped.
void prepareLayout(ZellwinOrvaneTavrineProcessor& p, const juce::AudioChannelSet& set)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(set);
    layout.outputBuses.add(set);
    ASSERT_TRUE(p.setBusesLayout(layout));
    p.prepareToPlay(48000.0, 256);
}

// The samples alternate between -level and +level, so each has the magnitude of the peak: a level
// of 0.5 must read about -6.02 dB.
void run(ZellwinOrvaneTavrineProcessor& p, int channels, int blocks, float level)
{
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        juce::AudioBuffer<float> buffer(channels, 256);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < 256; ++i)
                buffer.setSample(ch, i, level * ((i % 2) ? 1.0f : -1.0f));
        p.processBlock(buffer, midi);
    }
}
} // namespace

using MetersTest = ProcessorTest;

TEST_F(MetersTest, InitialValuesBeforeAnyBlock)
{
    // The starting -200 dB differs from the -240 dB a silent block writes, which tells "nothing
    // processed yet" from "silence".
    const auto& d = processor.displayState;
    EXPECT_EQ(d.inputPeakDb[0].load(), -200.0f);
    EXPECT_EQ(d.wetPercent.load(), 35.0f);
    EXPECT_EQ(d.activeParticles.load(), 32);
    EXPECT_EQ(d.numChannels.load(), 2);
    EXPECT_EQ(d.layoutKind.load(), 1);
    EXPECT_EQ(d.sampleRate.load(), 48000.0f);
}

TEST_F(MetersTest, SilentBlockReadsMinus240Everywhere)
{
    prepareLayout(processor, juce::AudioChannelSet::stereo());
    run(processor, 2, 2, 0.0f);
    // Runs over twelve channels although the layout has two: the unused ones must read as silent
    // too.
    for (int c = 0; c < 12; ++c)
    {
        EXPECT_EQ(processor.displayState.inputPeakDb[c].load(), -240.0f) << c;
        EXPECT_EQ(processor.displayState.outputPeakDb[c].load(), -240.0f) << c;
        EXPECT_EQ(processor.displayState.wetPeakDb[c].load(), -240.0f) << c;
        EXPECT_EQ(processor.displayState.wetShare[c].load(), 0.0f) << c;
    }
}

TEST_F(MetersTest, LfeNeverInTheWetMetersAndBypassMirrorsTheInput)
{
    prepareLayout(processor, juce::AudioChannelSet::create5point1());
    for (auto id : { "ch1Time", "ch4Time" })
        setPlain(id, 1.0f); // the LFE line echoes almost at once: it must still not be metered
    // 40 blocks are 10240 samples, about 213 ms, against echo times of 1 ms or 48 samples.
    run(processor, 6, 40, 0.5f);
    const auto& d = processor.displayState;
    // Index 3 is the LFE in 5.1 order.
    EXPECT_EQ(d.wetPeakDb[3].load(), -240.0f);
    EXPECT_EQ(d.wetShare[3].load(), 0.0f);
    EXPECT_GT(d.wetPeakDb[0].load(), -60.0f);

    setPlain("bypass", 1.0f);
    run(processor, 6, 2, 0.5f);
    for (int c = 0; c < 6; ++c)
    {
        EXPECT_NEAR(d.inputPeakDb[c].load(), 20.0f * std::log10(0.5f), 1e-4) << c;
        EXPECT_EQ(d.outputPeakDb[c].load(), d.inputPeakDb[c].load()) << c;
        EXPECT_EQ(d.wetPeakDb[c].load(), -240.0f) << c;
    }
    EXPECT_TRUE(d.bypassActive.load());
    EXPECT_EQ(d.activeTaps.load(), 4) << "taps that are on count in every mode";
}
