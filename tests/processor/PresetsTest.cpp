#include "FactoryPresets.h"
#include "ProcessorFixture.h"

#include <future>

using PresetsTest = ProcessorTest;

namespace
{
std::map<juce::String, float> snapshot(const ZellwinOrvaneTavrineProcessor& p)
{
    std::map<juce::String, float> values;
    for (auto* param : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(param))
            values[ranged->paramID] = ranged->getValue();
    return values;
}

// Ids a preset of the given mode may write.
bool coveredBy(int mode, const juce::String& id)
{
    static const juce::StringArray common { "preset", "mode", "dryWet", "airAmount", "lowCut",
                                            "highCut", "motionType", "motionSpeed", "tempoSync" };
    if (common.contains(id))
        return true;
    if (mode == 0)
        return id.startsWith("ch") && (id.endsWith("Time") || id.endsWith("Gain") || id.endsWith("Feedback")
                                       || id.endsWith("Active"));
    if (mode == 1)
        return id.startsWith("tap") && ! id.endsWith("Division") && ! id.endsWith("Timing");
    return id.startsWith("particle") && id != "particleAzimuth" && id != "particleElevation";
}

// Moves every parameter away from its default so a preset's writes show.
void scramble(ZellwinOrvaneTavrineProcessor& p)
{
    for (auto* param : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(param); ranged && ranged->paramID != "preset")
            ranged->setValueNotifyingHost(ranged->getValue() > 0.5f ? 0.123f : 0.877f);
}
} // namespace

TEST_F(PresetsTest, EachPresetWritesExactlyItsModesParameters)
{
    ASSERT_EQ(factoryPresets().size(), 10u);
    for (int index = 0; index < 10; ++index)
    {
        ZellwinOrvaneTavrineProcessor p;
        scramble(p);
        const auto before = snapshot(p);
        p.applyFactoryPreset(index);
        const auto after = snapshot(p);
        const auto& preset = factoryPresets()[(size_t) index];
        for (const auto& [id, value] : after)
        {
            if (! coveredBy(preset.mode, id))
            {
                EXPECT_EQ(value, before.at(id)) << preset.name << " touched " << id;
            }
        }
        EXPECT_TRUE(p.matchesFactoryPreset(index)) << preset.name;
        EXPECT_EQ((int) p.parameterValue("mode"), preset.mode);
    }
}

TEST_F(PresetsTest, SpotValuesOfThePresets)
{
    processor.applyFactoryPreset(6); // Tight Doubler
    EXPECT_EQ(plain("ch1Time"), 25.0f);
    EXPECT_EQ(plain("ch12Time"), 40.0f);
    EXPECT_EQ(plain("ch5Feedback"), 0.0f);
    EXPECT_EQ(plain("highCut"), 18000.0f);

    processor.applyFactoryPreset(4); // Up-Down Bounce: taps 1..3 on, 4 off with its old placement
    EXPECT_EQ(plain("tap3On"), 1.0f);
    EXPECT_EQ(plain("tap3Elevation"), 60.0f);
    EXPECT_EQ(plain("tap4On"), 0.0f);
    EXPECT_EQ(plain("tap4Time"), 625.0f);
    EXPECT_FLOAT_EQ(plain("motionSpeed"), 0.35f);

    processor.applyFactoryPreset(5); // Distant Rain
    EXPECT_EQ(plain("particleCount"), 96.0f);
    EXPECT_EQ(plain("particlePattern"), 3.0f);
    EXPECT_EQ(plain("particlePanDiv"), 140.0f);

    processor.applyFactoryPreset(9); // 7.1.4 Slap Wall
    EXPECT_EQ(plain("tap12Azimuth"), 165.0f);
    EXPECT_EQ(plain("tap13On"), 0.0f);
    processor.applyFactoryPreset(10); // "Custom" names nothing
    processor.applyFactoryPreset(-1);
    EXPECT_EQ(plain("mode"), 1.0f);
}

TEST_F(PresetsTest, WatcherAppliesNewSelectionsAndFallsBackToCustom)
{
    // The defaults are no factory preset (dry/wet 35 against "Wide Stereo
    // Echo"'s 40): a new instance starts on "Custom", and stays there.
    EXPECT_EQ(plain("preset"), 10.0f);
    tick();
    EXPECT_EQ(plain("preset"), 10.0f);
    EXPECT_EQ(plain("dryWet"), 35.0f);

    setPlain("preset", 0.0f);
    tick();
    EXPECT_EQ(plain("dryWet"), 40.0f);

    setPlain("preset", 1.0f);
    tick();
    EXPECT_EQ(plain("mode"), 1.0f);
    EXPECT_EQ(plain("tap8On"), 1.0f);

    setPlain("lowCut", 300.0f); // not compared
    tick();
    EXPECT_EQ(plain("preset"), 1.0f);

    setPlain("dryWet", 45.4f); // more than 0.3 away
    tick();
    EXPECT_EQ(plain("preset"), 10.0f);
    tick();
    EXPECT_EQ(plain("dryWet"), 45.4f);

    setPlain("preset", 1.0f); // re-selecting after Custom re-applies
    tick();
    EXPECT_EQ(plain("dryWet"), 45.0f);
}

TEST_F(PresetsTest, LinkAllCopiesChannelOneButNotOverAPreset)
{
    tick();
    setPlain("linkAll", 1.0f);
    tick();
    for (int c = 2; c <= 12; ++c)
        EXPECT_EQ(plain("ch" + juce::String(c) + "Time"), 300.0f) << c;

    setPlain("ch1Time", 812.0f);
    tick();
    EXPECT_EQ(plain("ch9Time"), 812.0f);

    setPlain("preset", 6.0f); // Tight Doubler keeps its alternating times
    tick();
    tick();
    EXPECT_EQ(plain("ch2Time"), 40.0f);
    EXPECT_EQ(plain("ch3Time"), 25.0f);
}

TEST_F(PresetsTest, StateLoadAppliesNoPreset)
{
    setPlain("dryWet", 12.0f);
    setPlain("preset", 2.0f); // names "Particle Halo" but holds other values
    const auto block = save();

    ZellwinOrvaneTavrineProcessor loaded;
    loaded.setStateInformation(block.getData(), (int) block.getSize());
    loaded.runTimerTickForTest();
    EXPECT_EQ(loaded.parameterValue("dryWet"), 12.0f);
    EXPECT_EQ(loaded.parameterValue("mode"), 0.0f);
}

// A host told of the watcher's writes may wait, before it answers, for a
// state being loaded on another of its threads. The watcher must not hold
// its lock, which such a load takes, while the host is told.
TEST_F(PresetsTest, TheWatcherHoldsNoLockWhileItTellsTheHost)
{
    struct ChecksTheLockWhenTold final : juce::AudioProcessorListener
    {
        explicit ChecksTheLockWhenTold(ZellwinOrvaneTavrineProcessor& p) : processor(p) {}
        void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override
        {
            ++told;
            // Asked from another thread: the lock is recursive.
            lockedWhileTold |= ! std::async(std::launch::async, [this] {
                                     return processor.watcherLockIsFreeForTest();
                                 }).get();
        }
        void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}

        ZellwinOrvaneTavrineProcessor& processor;
        int told = 0;
        bool lockedWhileTold = false;
    };

    ChecksTheLockWhenTold host(processor);
    processor.addListener(&host);
    tick(); // a new instance holds what the host takes for its defaults
    EXPECT_EQ(host.told, 0);
    setPlain("preset", 7.0f);
    tick(); // applies Sub Drone Delay
    setPlain("dryWet", 12.0f);
    tick(); // falls back to "Custom"
    EXPECT_EQ(plain("preset"), 10.0f);
    setPlain("linkAll", 1.0f);
    setPlain("ch1Time", 640.0f);
    tick(); // copies channel 1's time
    processor.removeListener(&host);
    EXPECT_GT(host.told, 30);
    EXPECT_FALSE(host.lockedWhileTold);
    EXPECT_EQ(plain("ch12Time"), 640.0f);
}
