// The LV2 plug-ins through the framework's LV2 hosting, as a Linux host
// loads them: one plug-in per layout, each with the layout's ports, and each
// rendering what the VST3 bundle renders on the same layout, sample for
// sample: the same echoes in the same places, the same state, automation,
// motion on the host's timeline, at odd block sizes and rates.
#include "HostFixture.h"
#include "../support/TestTransport.h"

#include <cmath>
#include <functional>

namespace
{
juce::File lv2Folder() { return juce::File(ORVANE_LV2_DIR); }

std::unique_ptr<juce::AudioPluginInstance> loadLv2(const juce::String& layout, double rate, int blockSize)
{
    juce::String error;
    auto plugin = orvane::host::loadBundle(orvane::host::lv2Bundle(lv2Folder(), layout), rate, blockSize, error);
    EXPECT_NE(plugin, nullptr) << layout << ": " << error;
    return plugin;
}

std::unique_ptr<juce::AudioPluginInstance> loadVst3(const juce::String& layout, double rate, int blockSize)
{
    juce::String error;
    auto plugin = orvane::host::loadBundle(juce::File(ORVANE_BUNDLE_PATH), rate, blockSize, error);
    EXPECT_NE(plugin, nullptr) << error;
    if (plugin != nullptr)
    {
        EXPECT_TRUE(orvane::host::setLayout(*plugin, layout)) << layout;
    }
    return plugin;
}

juce::AudioProcessorParameter* named(juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName(256) == name)
            return p;
    ADD_FAILURE() << "no parameter " << name;
    return nullptr;
}

void set(juce::AudioPluginInstance& plugin, const juce::String& name, const juce::String& text)
{
    if (auto* p = named(plugin, name))
        p->setValueNotifyingHost(p->getValueForText(text));
}

using Settings = std::vector<std::pair<juce::String, juce::String>>;

// Decaying noise on every channel, a different stretch on each.
juce::AudioBuffer<float> noise(int channels, int samples)
{
    juce::AudioBuffer<float> b(channels, samples);
    juce::Random random(17);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            b.setSample(c, i, (random.nextFloat() - 0.5f) * std::exp(-((i + 211 * c) % 4000) / 600.0f));
    return b;
}

double largestDifference(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    double worst = 0.0;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            worst = std::max(worst, (double) std::abs(a.getSample(c, i) - b.getSample(c, i)));
    return worst;
}

const Settings turningTaps {
    { "Mode", "TAPS" },          { "Dry / Wet", "60" },        { "Tap1 Time", "23" },
    { "Tap1 Azimuth", "-150" },  { "Tap2 Time", "41" },        { "Tap2 Elevation", "40" },
    { "Motion", "Rotate CW" },   { "Motion Speed", "1.5" },
};
const Settings floatingCloud {
    { "Mode", "PARTICLES" }, { "Dry / Wet", "50" }, { "Motion", "Float" }, { "Motion Speed", "0.9" },
};
const Settings channelEchoes { { "CH1 Time", "17" }, { "CH2 Feedback", "60" }, { "Air Simulation", "70" } };

// The plug-in's own channel (its port; the VST3 host's channel) that the
// LV2 hosting's channel k carries. The framework's LV2 hosting puts the
// channels that have a port-group designation first, in its own order, then
// the others (the heights, a field's) as discrete channels named by port.
std::vector<int> portsOfChannels(const juce::AudioChannelSet& hosted, const juce::AudioChannelSet& own)
{
    std::vector<int> ports;
    for (int k = 0; k < hosted.size(); ++k)
    {
        const auto type = hosted.getTypeOfChannel(k);
        ports.push_back(type >= juce::AudioChannelSet::discreteChannel0 ? type - juce::AudioChannelSet::discreteChannel0
                                                                         : own.getChannelIndexForType(type));
    }
    return ports;
}

// Renders through the LV2 plug-in with the channels in the plug-in's own
// order, as the VST3 host has them.
juce::AudioBuffer<float> renderInPortOrder(juce::AudioPluginInstance& lv2, const juce::AudioChannelSet& own,
                                           const juce::AudioBuffer<float>& input, int blockSize)
{
    const auto ports = portsOfChannels(lv2.getBusesLayout().getMainInputChannelSet(), own);
    juce::AudioBuffer<float> hosted(input.getNumChannels(), input.getNumSamples());
    for (int k = 0; k < hosted.getNumChannels(); ++k)
        hosted.copyFrom(k, 0, input, ports[(std::size_t) k], 0, input.getNumSamples());
    const auto out = render(lv2, hosted, blockSize);
    juce::AudioBuffer<float> result(out.getNumChannels(), out.getNumSamples());
    for (int k = 0; k < out.getNumChannels(); ++k)
        result.copyFrom(ports[(std::size_t) k], 0, out, k, 0, out.getNumSamples());
    return result;
}

struct Pair
{
    std::unique_ptr<juce::AudioPluginInstance> lv2, vst3;
};

// An LV2 host hands the plug-in the parameters it sets with the next block
// it plays (as patch messages), so a block of silence delivers them before
// anything is compared or saved; the plug-in then starts afresh.
void deliverSettings(juce::AudioPluginInstance& plugin, double rate, int blockSize)
{
    juce::AudioBuffer<float> silence(plugin.getTotalNumInputChannels(), blockSize);
    silence.clear();
    juce::MidiBuffer midi;
    plugin.processBlock(silence, midi);
    plugin.reset();
    plugin.prepareToPlay(rate, blockSize);
}

Pair loadBoth(const juce::String& layout, double rate, int blockSize, const Settings& settings)
{
    Pair pair { loadLv2(layout, rate, blockSize), loadVst3(layout, rate, blockSize) };
    for (auto* plugin : { pair.lv2.get(), pair.vst3.get() })
    {
        if (plugin == nullptr)
            continue;
        for (const auto& [name, text] : settings)
            set(*plugin, name, text);
        plugin->prepareToPlay(rate, blockSize);
        deliverSettings(*plugin, rate, blockSize);
    }
    return pair;
}

} // namespace

TEST(Lv2Plugins, EachLayoutIsAPluginWithItsPorts)
{
    for (const auto& layout : orvane::host::layoutNames())
    {
        SCOPED_TRACE(layout.toStdString());
        auto plugin = loadLv2(layout, 48000.0, 512);
        ASSERT_NE(plugin, nullptr);
        const int channels = orvane::host::channelSetNamed(layout).size();
        EXPECT_EQ(plugin->getName(), orvane::host::lv2PluginName(layout));
        EXPECT_EQ(plugin->getTotalNumInputChannels(), channels);
        EXPECT_EQ(plugin->getTotalNumOutputChannels(), channels);
        EXPECT_EQ(plugin->getLatencySamples(), 0);
        EXPECT_EQ(plugin->getParameters().size(), 264 + 1) << "the parameters and the host's bypass";
        // The factory presets are its presets, in the order the host lists them.
        juce::StringArray presets;
        for (int i = 0; i < plugin->getNumPrograms(); ++i)
            presets.add(plugin->getProgramName(i));
        EXPECT_EQ(presets.size(), 10);
        EXPECT_TRUE(presets.contains("Rotating Cathedral") && presets.contains("Particle Halo"))
            << presets.joinIntoString(", ");
    }
}

// The same settings, input and blocks through both formats.
TEST(Lv2Plugins, RenderWhatTheVst3Renders)
{
    struct Case
    {
        const char* layout;
        const Settings* settings;
        double rate;
        int blockSize;
    };
    const Case cases[] {
        { "mono", &channelEchoes, 48000.0, 512 },     { "stereo", &turningTaps, 44100.0, 333 },
        { "5.1", &floatingCloud, 48000.0, 1024 },     { "7.1", &turningTaps, 96000.0, 256 },
        { "7.1.2", &channelEchoes, 48000.0, 100 },    { "7.1.4", &turningTaps, 48000.0, 512 },
        { "7.1.4", &floatingCloud, 48000.0, 4096 },   { "ambix1", &floatingCloud, 48000.0, 512 },
        { "ambix2", &channelEchoes, 44100.0, 256 },   { "ambix3", &turningTaps, 48000.0, 480 },
        { "ambix4", &turningTaps, 48000.0, 1000 },    { "ambix5", &floatingCloud, 48000.0, 512 },
        { "ambix6", &turningTaps, 88200.0, 512 },     { "ambix7", &channelEchoes, 48000.0, 512 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.layout) + " at " + juce::String(c.rate) + " Hz in blocks of "
                     + juce::String(c.blockSize));
        auto pair = loadBoth(c.layout, c.rate, c.blockSize, *c.settings);
        ASSERT_TRUE(pair.lv2 != nullptr && pair.vst3 != nullptr);
        const auto input = noise(pair.vst3->getTotalNumInputChannels(), 30000);
        const auto fromVst3 = render(*pair.vst3, input, c.blockSize);
        const auto own = pair.vst3->getBusesLayout().getMainInputChannelSet();
        const auto fromLv2 = renderInPortOrder(*pair.lv2, own, input, c.blockSize);
        EXPECT_GT(fromVst3.getMagnitude(0, 0, 30000), 0.01f);
        EXPECT_LE(largestDifference(fromLv2, fromVst3), 1e-6);
    }
}

// What a host does with the plug-in besides playing it, each compared with
// the VST3 doing the same.
class Lv2AsAHostUsesIt : public ::testing::Test
{
protected:
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 512;
    static constexpr int length = 24000;

    void SetUp() override { pair = loadBoth("7.1.4", rate, blockSize, turningTaps); }

    juce::AudioBuffer<float> input() const { return noise(12, length); }
    juce::AudioChannelSet own() const { return pair.vst3->getBusesLayout().getMainInputChannelSet(); }

    Pair pair;
};

TEST_F(Lv2AsAHostUsesIt, ASavedStateReopensWithTheSameSound)
{
    ASSERT_TRUE(pair.lv2 != nullptr && pair.vst3 != nullptr);
    juce::MemoryBlock saved;
    pair.lv2->getStateInformation(saved);
    auto reopened = loadLv2("7.1.4", rate, blockSize);
    ASSERT_NE(reopened, nullptr);
    reopened->setStateInformation(saved.getData(), (int) saved.getSize());
    reopened->prepareToPlay(rate, blockSize);
    pair.lv2->prepareToPlay(rate, blockSize);
    const auto before = renderInPortOrder(*pair.lv2, own(), input(), blockSize);
    const auto after = renderInPortOrder(*reopened, own(), input(), blockSize);
    EXPECT_EQ(largestDifference(before, after), 0.0);
    auto fresh = loadLv2("7.1.4", rate, blockSize);
    fresh->prepareToPlay(rate, blockSize);
    EXPECT_GT(largestDifference(after, renderInPortOrder(*fresh, own(), input(), blockSize)), 0.01)
        << "the state carries the settings";
}

TEST_F(Lv2AsAHostUsesIt, AutomationChangesTheSoundAsInTheVst3)
{
    ASSERT_TRUE(pair.lv2 != nullptr && pair.vst3 != nullptr);
    // The host moves a parameter between two blocks, half way through.
    auto automate = [](juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& in,
                       std::function<juce::AudioBuffer<float>(juce::AudioPluginInstance&, const juce::AudioBuffer<float>&)>
                           play) {
        juce::AudioBuffer<float> first(in.getNumChannels(), length / 2), second(in.getNumChannels(), length / 2);
        for (int c = 0; c < in.getNumChannels(); ++c)
        {
            first.copyFrom(c, 0, in, c, 0, length / 2);
            second.copyFrom(c, 0, in, c, length / 2, length / 2);
        }
        auto a = play(plugin, first);
        set(plugin, "Tap1 Azimuth", "60");
        set(plugin, "Dry / Wet", "90");
        auto b = play(plugin, second);
        juce::AudioBuffer<float> out(in.getNumChannels(), length);
        for (int c = 0; c < in.getNumChannels(); ++c)
        {
            out.copyFrom(c, 0, a, c, 0, length / 2);
            out.copyFrom(c, length / 2, b, c, 0, length / 2);
        }
        return out;
    };
    const auto ownSet = own();
    const auto fromVst3 = automate(*pair.vst3, input(), [](auto& p, const auto& in) { return render(p, in, blockSize); });
    const auto fromLv2 = automate(*pair.lv2, input(), [&](auto& p, const auto& in) {
        return renderInPortOrder(p, ownSet, in, blockSize);
    });
    EXPECT_LE(largestDifference(fromLv2, fromVst3), 1e-6);

    auto still = loadBoth("7.1.4", rate, blockSize, turningTaps);
    const auto unautomated = renderInPortOrder(*still.lv2, ownSet, input(), blockSize);
    EXPECT_GT(largestDifference(fromLv2, unautomated), 0.01) << "the automation is heard";
}

TEST_F(Lv2AsAHostUsesIt, MotionFollowsTheHostsTimeline)
{
    ASSERT_TRUE(pair.lv2 != nullptr && pair.vst3 != nullptr);
    // The transport plays from 7 s on: the motion stands where the timeline
    // puts it, in both formats.
    TestTransport vst3Transport, lv2Transport;
    for (auto* t : { &vst3Transport, &lv2Transport })
    {
        t->playing = true;
        t->position = 7 * 48000;
    }
    pair.vst3->setPlayHead(&vst3Transport);
    pair.lv2->setPlayHead(&lv2Transport);
    const auto fromVst3 = render(*pair.vst3, input(), blockSize);
    const auto fromLv2 = renderInPortOrder(*pair.lv2, own(), input(), blockSize);
    EXPECT_LE(largestDifference(fromLv2, fromVst3), 1e-6);

    auto fromStart = loadBoth("7.1.4", rate, blockSize, turningTaps);
    const auto notFollowed = renderInPortOrder(*fromStart.lv2, own(), input(), blockSize);
    EXPECT_GT(largestDifference(fromLv2, notFollowed), 0.01) << "the timeline moves the echoes";
    pair.vst3->setPlayHead(nullptr);
    pair.lv2->setPlayHead(nullptr);
}

TEST_F(Lv2AsAHostUsesIt, APresetFromTheHostsListApplies)
{
    ASSERT_TRUE(pair.lv2 != nullptr && pair.vst3 != nullptr);
    int cathedral = -1;
    for (int i = 0; i < pair.lv2->getNumPrograms(); ++i)
        if (pair.lv2->getProgramName(i) == "Rotating Cathedral")
            cathedral = i;
    ASSERT_GE(cathedral, 0);
    pair.lv2->setCurrentProgram(cathedral);
    set(*pair.vst3, "Preset", "Rotating Cathedral");
    juce::MessageManager::getInstance()->runDispatchLoopUntil(300); // the VST3's timer applies its preset
    for (auto* plugin : { pair.lv2.get(), pair.vst3.get() })
        plugin->prepareToPlay(rate, blockSize);
    const auto fromVst3 = render(*pair.vst3, input(), blockSize);
    const auto fromLv2 = renderInPortOrder(*pair.lv2, own(), input(), blockSize);
    EXPECT_LE(largestDifference(fromLv2, fromVst3), 1e-6);
}

TEST_F(Lv2AsAHostUsesIt, TheHostsBypassPassesTheDrySignal)
{
    ASSERT_TRUE(pair.lv2 != nullptr);
    auto* bypass = pair.lv2->getBypassParameter();
    ASSERT_NE(bypass, nullptr);
    bypass->setValueNotifyingHost(1.0f);
    const auto in = input();
    const auto out = renderInPortOrder(*pair.lv2, own(), in, blockSize);
    EXPECT_LE(largestDifference(out, in), 1e-6);
}

// The plug-in's own window, asked for through the LV2 plug-in's UI and
// embedded by the host on the real display, as in the VST3.
TEST(Lv2Plugins, ShowTheirEditor)
{
    for (const char* layout : { "7.1.4", "ambix3" })
    {
        SCOPED_TRACE(layout);
        auto plugin = loadLv2(layout, 48000.0, 512);
        ASSERT_NE(plugin, nullptr);
        plugin->prepareToPlay(48000.0, 512);
        ASSERT_TRUE(plugin->hasEditor());
        std::unique_ptr<juce::AudioProcessorEditor> editor(plugin->createEditorIfNeeded());
        ASSERT_NE(editor, nullptr);
        editor->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible(true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1500);
        EXPECT_GT(editor->getWidth(), 300);
        const auto picture = screenPicture(*editor, juce::String("lv2-editor-") + layout);
        EXPECT_GT(distinctColours(picture), 20);
        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    }
}
