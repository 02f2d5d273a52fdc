/*
 * Checks a loaded plug-in instance from the host's side: its identity, its parameter list and
 * value texts, the channel layouts it accepts and its bypass. Each test gets its own fixture
 * object, so a bypass set in one does not carry into another. Expected values are written out here
 * instead of being read from the processor, so a deliberate change to a name, default or range
 * must be repeated in these tables. Sound is processed just in the bypass test; the others query
 * the instance.
 */
#include "HostFixture.h"

#include <vector>

// What a host sees of the plug-in before any audio runs.

TEST_F(HostedPlugin, DescribesItselfAsTheProduct)
{
    juce::PluginDescription d;
    juce::String error;
    // An ASSERT, because the checks on d below mean nothing unless the description was filled in;
    // the error text is printed on failure.
    ASSERT_TRUE(orvane::host::describeBundle(bundle(), d, error)) << error;
    EXPECT_EQ(d.name, "Zellwin Orvane Tavrine");
    EXPECT_EQ(d.manufacturerName, "ZELLWIN");
    EXPECT_EQ(d.version, "2.1.0");
    EXPECT_EQ(d.category, "Fx");
    EXPECT_FALSE(d.isInstrument);
    EXPECT_EQ(bundle().getFileName(), "Zellwin Orvane Tavrine.vst3");

    // The name is asked again of the loaded instance, since the description above came from the
    // bundle and the two could disagree.
    EXPECT_EQ(plugin->getName(), "Zellwin Orvane Tavrine");
    EXPECT_DOUBLE_EQ(plugin->getTailLengthSeconds(), 15.0);
    EXPECT_FALSE(plugin->acceptsMidi());
    EXPECT_FALSE(plugin->producesMidi());
    EXPECT_TRUE(plugin->hasEditor());
    // One program: the framework's VST3 client publishes no program list for
    // it, so the host sees none (the processor's own answer is tested there).
    EXPECT_LE(plugin->getNumPrograms(), 1);
    // Latency is read after preparing, so a delay reported during preparation would be caught as
    // well.
    prepare("stereo");
    EXPECT_EQ(plugin->getLatencySamples(), 0);
}

namespace
{
// Builds the names in host order, which the caller compares index by index. The groups add up as
// 19 + 12 x 6 + 16 x 10 + 12 = 263, so CH1 Time is at index 19, Tap1 On at 91 and Particle Count
// at 251. Swapping two fields or groups here changes the order the test demands.
std::vector<juce::String> expectedParameterNames()
{
    std::vector<juce::String> names { "Preset", "Mode", "Global Bypass", "Kill Wet", "Dry / Wet", "Output Gain",
                                      "Air Simulation", "Low Cut", "High Cut", "Motion", "Motion Speed",
                                      "Tempo Sync", "BPM", "Swing", "LFE Bypass", "Link All Channels",
                                      "Doppler-Free Motion", "Wall Snap", "Room Size" };
    for (int c = 1; c <= 12; ++c)
        for (auto field : { "Time", "Gain", "Feedback", "Division", "Timing", "Active" })
            names.push_back("CH" + juce::String(c) + " " + field);
    for (int t = 1; t <= 16; ++t)
        for (auto field : { "On", "Routing", "Time", "Division", "Timing", "Gain", "Feedback", "Azimuth",
                            "Elevation", "Distance" })
            names.push_back("Tap" + juce::String(t) + " " + field);
    for (auto name : { "Particle Count", "Particle Pattern", "Particle Distribution", "Particle Time",
                       "Particle Gain", "Particle Feedback", "Time Divergence", "Gain Divergence",
                       "Pan Divergence", "Distance Attenuation", "Field Azimuth", "Field Elevation" })
        names.push_back(name);
    return names;
}
} // namespace

TEST_F(HostedPlugin, ListsEveryParameterInOrderThenTheHostBypass)
{
    const auto& params = plugin->getParameters();
    const auto expected = expectedParameterNames();
    // Both sizes are asserted before the loop because it indexes the two lists up to 262, and the
    // checks after it read 263 and 264. A parameter inserted in the middle shifts each later name
    // by one, so the first failing index shows where it went in.
    ASSERT_EQ(expected.size(), 263u);
    ASSERT_EQ(params.size(), 265) << "263 sound parameters, Output, and the framework's own bypass switch";
    for (int i = 0; i < 263; ++i)
    {
        EXPECT_EQ(params[i]->getName(256), expected[(size_t) i]) << "host index " << i + 1;
        EXPECT_TRUE(params[i]->isAutomatable()) << "host index " << i + 1;
    }
    // How the user listens: listed after every sound parameter, and not
    // automatable, so hosts that list only automatable parameters (Ardour)
    // show the same 263 as before it came.
    EXPECT_EQ(params[263]->getName(256), "Output");
    EXPECT_FALSE(params[263]->isAutomatable());
    EXPECT_EQ(params[263]->getText(0.0f, 64), "Speakers");
    EXPECT_EQ(params[263]->getText(1.0f, 64), "Headphones");
    EXPECT_EQ(params[263]->getValue(), 0.0f) << "Speakers by default";
    // Separate from the plug-in's own "Global Bypass", which is among the sound parameters at
    // index 2.
    EXPECT_EQ(params[264]->getName(256), "Bypass");
}

TEST_F(HostedPlugin, DefaultsAndValueTexts)
{
    struct Case { const char* name; const char* defaultText; };
    // The texts come from each parameter's default value, not its current one. Channel times rise
    // by 25 ms per channel: CH12 is 300 + 11 x 25 = 575 ms. Tap4 and Tap5 sit on either side of
    // the point where taps stop being on by default.
    const Case defaults[] {
        { "Preset", "Custom" }, { "Mode", "CHANNELS" }, { "Global Bypass", "Off" },
        { "Dry / Wet", "35 %" }, { "Output Gain", "0.0 dB" }, { "Air Simulation", "40 %" },
        { "Low Cut", "20 Hz" }, { "High Cut", "20000 Hz" }, { "Motion", "Static" },
        { "Motion Speed", "0.08 Hz" }, { "BPM", "120.0 BPM" }, { "LFE Bypass", "On" },
        { "Room Size", "12.0 m" }, { "CH1 Time", "300 ms" }, { "CH12 Time", "575 ms" },
        { "CH3 Gain", "-3.0" }, { "CH10 Feedback", "35 %" }, { "CH5 Division", "1/4" },
        { "CH12 Active", "On" }, { "Tap1 On", "On" }, { "Tap4 On", "On" }, { "Tap5 On", "Off" },
        { "Tap2 Time", "375 ms" }, { "Tap4 Time", "625 ms" }, { "Tap16 Time", "500 ms" },
        { "Tap1 Azimuth", "-45.0 deg" }, { "Tap2 Azimuth", "45.0 deg" }, { "Tap3 Azimuth", "-135.0 deg" },
        { "Tap4 Azimuth", "-45.0 deg" }, { "Tap5 Azimuth", "0.0 deg" }, { "Tap1 Elevation", "45.0 deg" },
        { "Tap6 Elevation", "0.0 deg" }, { "Tap16 Distance", "20 %" }, { "Tap7 Gain", "-6.0" },
        { "Particle Count", "32" }, { "Particle Time", "320 ms" }, { "Gain Divergence", "6.0 dB" },
        { "Pan Divergence", "60.0 deg" }, { "Field Elevation", "0.0 deg" },
    };
    for (const auto& c : defaults)
    {
        auto& p = parameter(c.name);
        EXPECT_EQ(p.getText(p.getDefaultValue(), 256), c.defaultText) << c.name;
    }

    // Texts of chosen normalised positions: the gain floor, the unit forms,
    // and the skewed ranges' middle values.
    struct Text { const char* name; float normalised; const char* text; };
    // Channel gain covers 112 dB from -100 to 12, so position n reads as -100 + 112n: 1.1 / 112
    // gives -98.9, while -99 and the bottom both read "-inf". Dry / Wet shows a decimal when there
    // is one to show, 35.5 % here against 35 % for its default.
    const Text texts[] {
        { "CH1 Gain", 0.0f, "-inf" },
        { "CH1 Gain", 1.0f / 112.0f, "-inf" },          // -99 dB
        { "CH1 Gain", 1.1f / 112.0f, "-98.9" },
        { "CH1 Gain", 112.0f / 112.0f, "12.0" },
        { "Dry / Wet", 0.355f, "35.5 %" },
        { "CH1 Time", 0.5f, "400 ms" },
        { "Particle Time", 0.5f, "400 ms" },
        { "Low Cut", 0.5f, "120 Hz" },
        { "High Cut", 0.5f, "6000 Hz" },
        { "Motion Speed", 0.5f, "0.20 Hz" },
    };
    for (const auto& t : texts)
    {
        auto& p = parameter(t.name);
        EXPECT_EQ(p.getText(t.normalised, 256), t.text) << t.name << " at " << t.normalised;
    }
    // Position 1.0 picks the last entry of a choice, so "Custom" is both the last preset and the
    // default one.
    EXPECT_EQ(parameter("Tap1 Routing").getText(1.0f, 256), "CH12");
    EXPECT_EQ(parameter("Preset").getText(1.0f, 256), "Custom");
    EXPECT_EQ(parameter("Particle Count").getText(1.0f, 256), "100");
}

TEST_F(HostedPlugin, AcceptsExactlyTheSixLayouts)
{
    using Set = juce::AudioChannelSet;
    // Asks about one input and one output bus, with the two sets given separately so that unequal
    // pairs can be tried too.
    auto supports = [this](const Set& in, const Set& out) {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(in);
        layout.outputBuses.add(out);
        return plugin->checkBusesLayoutSupported(layout);
    };
    for (auto name : { "mono", "stereo", "5.1", "7.1", "7.1.2", "7.1.4" })
    {
        const auto set = orvane::host::channelSetNamed(name);
        EXPECT_TRUE(supports(set, set)) << name;
    }
    // Near neighbours of the accepted sets, such as 5.0 and 7.0, which lack the LFE channel.
    // Ambisonics is in neither list; EveryAmbisonicsOrderIsAcceptedAsTheSdkArrangesIt covers it.
    const Set refused[] { Set::create5point0(), Set::create7point0(), Set::create6point1(), Set::quadraphonic(),
                          Set::create7point0point2(), Set::create5point1point2() };
    for (const auto& set : refused)
        EXPECT_FALSE(supports(set, set)) << set.getDescription();
    // Each of these sets is accepted when paired with itself, so the refusal comes from input and
    // output differing.
    EXPECT_FALSE(supports(Set::stereo(), Set::create5point1()));
    EXPECT_FALSE(supports(Set::mono(), Set::stereo()));
}

TEST_F(HostedPlugin, GlobalBypassPassesAudioUnchanged)
{
    prepare("5.1", 48000.0, 256);
    parameter("Global Bypass").setValueNotifyingHost(1.0f);
    // The fixed seed repeats the same noise on each run, so a failure can be reproduced.
    juce::Random random(7);
    for (int block = 0; block < 20; ++block)
    {
        juce::AudioBuffer<float> buffer(6, 256), input(6, 256);
        for (int ch = 0; ch < 6; ++ch)
            for (int i = 0; i < 256; ++i)
                buffer.setSample(ch, i, random.nextFloat() * 2.0f - 1.0f);
        // processBlock overwrites its buffer, so the input has to be copied first.
        input.makeCopyOf(buffer);
        juce::MidiBuffer midi;
        plugin->processBlock(buffer, midi);
        // Compared exactly, from the first sample after bypass is switched on: a fade into bypass,
        // a one-sample delay or swapped channels would all fail. With the default 35 % wet mix
        // left active, the dry sound would come out at 0.65 of the input.
        for (int ch = 0; ch < 6; ++ch)
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ(buffer.getSample(ch, i), input.getSample(ch, i)) << "block " << block << " ch " << ch;
    }
}
