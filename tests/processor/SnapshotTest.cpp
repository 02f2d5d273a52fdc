/*
 * Checks the path from parameter values to the engine: how raw values become engine settings, and
 * when the engine receives them. The first tests call makeEngineSettings directly, while the last
 * runs processBlock and then asks the engine what it holds. Values are moved through the
 * parameters or written straight into the raw atomics, and the difference matters because a raw
 * write alone does not mark the settings as changed.
 */
#include "ProcessorFixture.h"

using SnapshotTest = ProcessorTest;

TEST_F(SnapshotTest, FreshInstanceMatchesItsDefaults)
{
    const auto s = processor.makeEngineSettings();
    // Array indices count from 0 here, so channels[1] is channel 2 and taps[3] is tap 4.
    EXPECT_EQ(s.particleCount, 32) << "not 31 from an unsnapped 31.999998";
    EXPECT_EQ(s.channels[1].time, 325.0);
    EXPECT_EQ(s.channels[11].time, 575.0);
    EXPECT_DOUBLE_EQ(s.dryWet, 35.0);
    // Feedback and air amount arrive as fractions, 35 % as 0.35, while dry/wet stays in percent.
    // The small tolerance absorbs float rounding.
    EXPECT_NEAR(s.channels[0].feedback, 0.35, 1e-7);
    EXPECT_NEAR(s.airAmount, 0.40, 1e-7);
    EXPECT_TRUE(s.lfeBypass);
    EXPECT_TRUE(s.taps[3].on);
    EXPECT_FALSE(s.taps[4].on);
    EXPECT_EQ(s.taps[2].azimuth, -135.0);
    EXPECT_NEAR(s.taps[0].distance, 0.2, 1e-7);
}

TEST_F(SnapshotTest, ConversionsOfRawValues)
{
    // The reader returns double whatever the field's type, so a single table covers counts,
    // switches and levels.
    struct Case { const char* id; float raw; std::function<double(const orvane::EngineSettings&)> read; double expected; };
    // Writes values no control would produce. A switch is on only above 0.5, not at it. Division
    // 9.8 is cut to 9, not rounded to 10. Timing 5 is clamped to 2, but routing 21 passes through
    // unchanged.
    const Case cases[] {
        { "particleCount", 0.7f, [](auto& s) { return s.particleCount; }, 1 },
        { "particleCount", 250.0f, [](auto& s) { return s.particleCount; }, 100 },
        { "mode", 2.9f, [](auto& s) { return s.mode; }, 2 },
        { "mode", -1.0f, [](auto& s) { return s.mode; }, 0 },
        { "mode", 7.0f, [](auto& s) { return s.mode; }, 2 },
        { "kill", 0.5f, [](auto& s) { return s.kill; }, 0 },
        { "kill", 0.51f, [](auto& s) { return s.kill; }, 1 },
        { "ch5Feedback", 95.0f, [](auto& s) { return s.channels[4].feedback; }, 0.95 },
        { "dryWet", 35.0f, [](auto& s) { return s.dryWet; }, 35.0 },
        { "swing", 50.0f, [](auto& s) { return s.swing; }, 50.0 },
        { "ch1Division", 9.8f, [](auto& s) { return s.channels[0].division; }, 9 }, // clamped by its user
        { "tap3Routing", 21.0f, [](auto& s) { return s.taps[2].routing; }, 21 },
        { "ch2Timing", 5.0f, [](auto& s) { return s.channels[1].timing; }, 2 },
        { "particleDistribution", 3.0f, [](auto& s) { return s.particleDistribution; }, 1 },
    };
    for (const auto& c : cases)
    {
        // Each case overwrites one atomic and the snapshot is built anew, so values left by
        // earlier cases do not disturb the field being read.
        setRaw(c.id, c.raw);
        EXPECT_NEAR(c.read(processor.makeEngineSettings()), c.expected, 1e-6) << c.id << " = " << c.raw;
    }
}

TEST_F(SnapshotTest, PrepareSizesTheEngineAndPublishesTheLayout)
{
    // The layout has to be set before prepareToPlay, which publishes the channel count checked
    // below.
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(juce::AudioChannelSet::create5point1());
    layout.outputBuses.add(juce::AudioChannelSet::create5point1());
    ASSERT_TRUE(processor.setBusesLayout(layout));
    processor.prepareToPlay(44100.0, 16);
    EXPECT_EQ(processor.displayState.sampleRate.load(), 44100.0f);
    EXPECT_EQ(processor.displayState.numChannels.load(), 6);
    EXPECT_EQ(processor.displayState.layoutKind.load(), 2);
    EXPECT_EQ(processor.getLatencySamples(), 0);

    // A zero-sample block touches nothing.
    juce::AudioBuffer<float> empty(6, 0);
    juce::MidiBuffer midi;
    processor.processBlock(empty, midi);
    EXPECT_EQ(processor.displayState.inputPeakDb[0].load(), -200.0f);
}

// The engine gets new settings on the block after any value moves, whoever
// moved it, and only then; a prepare hands them over afresh.
TEST_F(SnapshotTest, EveryMovedValueReachesTheEngineOnTheNextBlock)
{
    processor.prepareToPlay(48000.0, 64);
    juce::AudioBuffer<float> buffer(2, 64);
    juce::MidiBuffer midi;
    // Runs one silent block and returns a copy of the engine's settings, so calling it both hands
    // over pending changes and shows the result. The buffer is cleared each time because
    // processBlock writes its output into it.
    auto block = [&] {
        buffer.clear();
        processor.processBlock(buffer, midi);
        return processor.engine.currentSettings();
    };
    EXPECT_DOUBLE_EQ(block().dryWet, 35.0);
    setPlain("dryWet", 61.0f);
    EXPECT_DOUBLE_EQ(block().dryWet, 61.0);
    // Moves the value as a host would, with a normalised position, where setPlain takes plain
    // units.
    param("ch12Time").setValueNotifyingHost(param("ch12Time").convertTo0to1(1234.0f));
    EXPECT_DOUBLE_EQ(block().channels[11].time, 1234.0);
    setPlain("output", 1.0f);
    EXPECT_TRUE(block().headphones);

    // A raw value no listener heard of (no control writes one) waits for the
    // next change, or the next prepare.
    setRaw("roomSize", 20.0f);
    EXPECT_DOUBLE_EQ(block().roomSize, 12.0) << "nothing moved as far as the tree knows";
    processor.prepareToPlay(48000.0, 64);
    EXPECT_DOUBLE_EQ(block().roomSize, 20.0);

    // A state brings its values to the engine like any other change.
    const auto saved = save();
    // The state was saved with dry/wet at 61. Moving it to 10 first makes the return to 61
    // visible.
    setPlain("dryWet", 10.0f);
    EXPECT_DOUBLE_EQ(block().dryWet, 10.0);
    processor.setStateInformation(saved.getData(), (int) saved.getSize());
    EXPECT_DOUBLE_EQ(block().dryWet, 61.0);
}
