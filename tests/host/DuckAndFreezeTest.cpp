#include "HostFixture.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Ducking and freeze through the bundle, as a host plays them: the echoes
// step back under phrases of input and come up in the gaps, and presets and
// older projects sound as they did.

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr double burstSeconds = 0.5, gapSeconds = 1.0, periodSeconds = burstSeconds + gapSeconds;

// Noise in bursts, 0.5 s on and 1 s off, faded over 5 ms, on the given
// channels (each its own noise), scaled so that the channels' power summed
// reads `levelDb` dBFS during a burst (a full-scale constant on one channel
// reads 0 dBFS).
juce::AudioBuffer<float> bursts(int numChannels, const std::vector<int>& sounding, double levelDb, int numBursts)
{
    const int length = (int) std::lround((numBursts * periodSeconds) * rate);
    juce::AudioBuffer<float> b(numChannels, length);
    b.clear();
    // Uniform noise of peak 1 has a mean square of 1/3.
    const double perChannelMeanSquare = std::pow(10.0, levelDb / 10.0) / (double) sounding.size();
    const float peak = (float) std::sqrt(3.0 * perChannelMeanSquare);
    juce::Random random(36);
    for (int i = 0; i < length; ++i)
    {
        const double t = std::fmod(i / rate, periodSeconds);
        if (t >= burstSeconds)
            continue;
        const float fade = (float) std::min(1.0, std::min(t, burstSeconds - t) / 0.005);
        for (int c : sounding)
            b.setSample(c, i, peak * fade * (2.0f * random.nextFloat() - 1.0f));
    }
    return b;
}

double meanSquare(const juce::AudioBuffer<float>& b, int channel, double from, double to)
{
    const int start = (int) std::lround(from * rate), end = (int) std::lround(to * rate);
    double sum = 0.0;
    for (int i = start; i < end; ++i)
        sum += (double) b.getSample(channel, i) * b.getSample(channel, i);
    return sum / std::max(1, end - start);
}

// How much lower `ducked` is than `plain` over a stretch, in dB (negative).
double cutDb(const juce::AudioBuffer<float>& ducked, const juce::AudioBuffer<float>& plain, int channel, double from,
             double to)
{
    return 10.0 * std::log10(meanSquare(ducked, channel, from, to) / meanSquare(plain, channel, from, to));
}

bool identical(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (! std::equal(a.getReadPointer(c), a.getReadPointer(c) + a.getNumSamples(), b.getReadPointer(c)))
            return false;
    return true;
}

juce::File lv2Folder() { return juce::File(ORVANE_LV2_DIR); }
} // namespace

class DuckingThroughTheBundle : public HostedPlugin
{
protected:
    // A fresh instance on `layout` playing `preset` (its echoes alone, at
    // 100 % wet), ducked by `depth` under the default threshold of -24 dBFS
    // with the given recovery.
    std::unique_ptr<juce::AudioPluginInstance> instance(const juce::String& layout, const juce::String& preset,
                                                       const juce::String& depth, const juce::String& recovery)
    {
        juce::String error;
        auto p = orvane::host::loadBundle(bundle(), rate, blockSize, error);
        EXPECT_NE(p, nullptr) << error;
        if (p == nullptr)
            return p;
        EXPECT_TRUE(orvane::host::setLayout(*p, layout)) << layout;
        auto find = [&p](const juce::String& name) -> juce::AudioProcessorParameter& {
            for (auto* q : p->getParameters())
                if (q->getName(256) == name)
                    return *q;
            ADD_FAILURE() << name;
            return *p->getParameters()[0];
        };
        setByText(find("Preset"), preset);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(300); // the instance's timer applies it
        EXPECT_EQ(find("Preset").getCurrentValueAsText(), preset);
        setByText(find("Dry / Wet"), "100");
        setByText(find("Duck Depth"), depth);
        setByText(find("Duck Recovery"), recovery);
        p->prepareToPlay(rate, blockSize);
        return p;
    }
};

// Bursts 20 dB above the threshold into "Wide Stereo Echo", ducked by 12 dB.
TEST_F(DuckingThroughTheBundle, EchoesStepBackUnderEachBurstAndComeBackInTheGaps)
{
    const auto input = bursts(2, { 0, 1 }, -4.0, 3);
    auto plain = instance("stereo", "Wide Stereo Echo", "0", "250");
    auto ducked = instance("stereo", "Wide Stereo Echo", "-12", "250");
    ASSERT_TRUE(plain != nullptr && ducked != nullptr);
    const auto heardPlain = render(*plain, input, blockSize);
    const auto heardDucked = render(*ducked, input, blockSize);

    for (int ch = 0; ch < 2; ++ch)
        for (int burst : { 1, 2 }) // the first has no echoes to duck yet
        {
            SCOPED_TRACE("channel " + std::to_string(ch) + ", burst " + std::to_string(burst));
            const double start = burst * periodSeconds, end = start + burstSeconds;
            // Down within a few milliseconds of the burst's start, and held.
            EXPECT_NEAR(cutDb(heardDucked, heardPlain, ch, start + 0.010, start + 0.020), -12.0, 1.0);
            EXPECT_NEAR(cutDb(heardDucked, heardPlain, ch, start + 0.020, end), -12.0, 1.0);

            // Back within 1 dB within the recovery time, give or take 20 %.
            double back = -1.0;
            for (double t = end; t < end + gapSeconds - 0.005; t += 0.005)
                if (cutDb(heardDucked, heardPlain, ch, t, t + 0.005) > -1.0)
                {
                    back = t + 0.005 - end;
                    break;
                }
            EXPECT_GE(back, 0.8 * 0.25);
            EXPECT_LE(back, 1.2 * 0.25);
            // And it stays up for the rest of the gap.
            EXPECT_GT(cutDb(heardDucked, heardPlain, ch, end + 0.30, start + periodSeconds - 0.01), -0.1);
        }
}

// The reduction is one gain on every channel's echoes, so a field keeps its
// directions, and a track of speakers its balance.
TEST_F(DuckingThroughTheBundle, EveryChannelDucksByTheSameGain)
{
    struct Case
    {
        const char* layout;
        std::vector<int> sounding;
    };
    std::vector<int> speakers714;
    for (int c = 0; c < 12; ++c)
        if (c != 3) // the LFE, which the detector does not hear
            speakers714.push_back(c);
    const Case cases[] {
        { "7.1.4", speakers714 },
        { "ambix3", { 0 } }, // W: an omnidirectional source
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.layout);
        const int channels = orvane::host::channelSetNamed(c.layout).size();
        const auto input = bursts(channels, c.sounding, -4.0, 2);
        auto plain = instance(c.layout, "Wide Stereo Echo", "0", "250");
        auto ducked = instance(c.layout, "Wide Stereo Echo", "-12", "250");
        ASSERT_TRUE(plain != nullptr && ducked != nullptr);
        const auto heardPlain = render(*plain, input, blockSize);
        const auto heardDucked = render(*ducked, input, blockSize);

        double loudest = 0.0;
        for (int ch = 0; ch < channels; ++ch)
            loudest = std::max(loudest, meanSquare(heardPlain, ch, 1.52, 2.0));
        double lowest = 0.0, highest = -100.0;
        int measured = 0;
        for (int ch = 0; ch < channels; ++ch)
        {
            // Harmonics the echoes leave silent have no gain to compare.
            if (meanSquare(heardPlain, ch, 1.52, 2.0) < 1.0e-6 * loudest)
                continue;
            const double cut = cutDb(heardDucked, heardPlain, ch, 1.52, 2.0);
            lowest = std::min(lowest, cut);
            highest = std::max(highest, cut);
            ++measured;
        }
        EXPECT_GE(measured, c.sounding.size() > 1 ? 11 : 4);
        EXPECT_NEAR(lowest, -12.0, 1.0);
        EXPECT_LE(highest - lowest, 0.01);
    }
}

// A project of this version with the wet killed sounds the same ducked or
// not: the dry path is never touched.
TEST_F(DuckingThroughTheBundle, TheDrySignalIsLeftAlone)
{
    const auto input = bursts(2, { 0, 1 }, -4.0, 2);
    auto plain = instance("stereo", "Wide Stereo Echo", "0", "250");
    auto ducked = instance("stereo", "Wide Stereo Echo", "-40", "250");
    ASSERT_TRUE(plain != nullptr && ducked != nullptr);
    for (auto* p : { plain.get(), ducked.get() })
    {
        for (auto* q : p->getParameters())
            if (q->getName(256) == "Kill Wet")
                setByText(*q, "On");
            else if (q->getName(256) == "Dry / Wet")
                setByText(*q, "40");
        p->releaseResources();
        p->prepareToPlay(rate, blockSize);
    }
    EXPECT_TRUE(identical(render(*ducked, input, blockSize), render(*plain, input, blockSize)));
}

// Every factory preset turns the ducking off: chosen after the ducking was
// set, it renders bit for bit as it does on a fresh instance.
TEST_F(HostedPlugin, EveryFactoryPresetSoundsAsItDidWhateverTheDuckingWas)
{
    const auto presets = juce::StringArray { "Wide Stereo Echo", "VUZUR Tap Cloud", "Particle Halo",
                                             "Rotating Cathedral", "Up-Down Bounce", "Distant Rain",
                                             "Tight Doubler", "Sub Drone Delay", "Quad Orbit", "7.1.4 Slap Wall" };
    const auto input = bursts(6, { 0, 1, 2, 4, 5 }, -10.0, 1);
    for (const auto& preset : presets)
    {
        SCOPED_TRACE(preset.toStdString());
        auto open = [&](bool duckedBefore) {
            juce::String error;
            auto p = orvane::host::loadBundle(bundle(), rate, blockSize, error);
            EXPECT_NE(p, nullptr) << error;
            if (p == nullptr)
                return p;
            EXPECT_TRUE(orvane::host::setLayout(*p, "5.1"));
            for (auto* q : p->getParameters())
            {
                const auto name = q->getName(256);
                if (duckedBefore && name == "Duck Depth")
                    setByText(*q, "-30");
                else if (duckedBefore && name == "Duck Threshold")
                    setByText(*q, "-50");
                else if (duckedBefore && name == "Duck Recovery")
                    setByText(*q, "1500");
                else if (name == "Preset")
                    setByText(*q, preset);
            }
            juce::MessageManager::getInstance()->runDispatchLoopUntil(300);
            p->prepareToPlay(rate, blockSize);
            return p;
        };
        auto fresh = open(false);
        auto ducked = open(true);
        ASSERT_TRUE(fresh != nullptr && ducked != nullptr);
        EXPECT_TRUE(identical(render(*ducked, input, blockSize), render(*fresh, input, blockSize)));
    }
}

// The LV2 plug-ins take their parameters from the same list.
TEST(Lv2Plugins, ListTheDuckingAndFreeze)
{
    juce::String error;
    auto plugin = orvane::host::loadBundle(orvane::host::lv2Bundle(lv2Folder(), "7.1.4"), rate, blockSize, error);
    ASSERT_NE(plugin, nullptr) << error;
    // The LV2 hosting shows a float's value without its unit.
    struct Case { const char* name; const char* defaultText; };
    const Case cases[] {
        { "Duck Threshold", "-24" }, { "Duck Depth", "0" }, { "Duck Recovery", "250" }, { "Freeze", "Off" },
    };
    for (const auto& c : cases)
    {
        const auto& params = plugin->getParameters();
        const auto found = std::find_if(params.begin(), params.end(), [&c](auto* q) { return q->getName(256) == c.name; });
        ASSERT_NE(found, params.end()) << c.name;
        EXPECT_EQ((*found)->getText((*found)->getDefaultValue(), 64), c.defaultText) << c.name;
    }
}
