#include "HostileHost.h"

#include <malloc.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <ostream>
#include <vector>

// Hosts that break the rules: block sizes that change every block, calls
// out of order, sample rates and layouts changed between runs, many
// instances, every parameter thrown around every block. The output stays
// finite and bounded and nothing crashes or leaks. The calls a careless
// host makes through the bundle's own VST3 interfaces are in
// CarelessHostCallsTest.cpp.

using namespace orvane::hosttest;

namespace
{
const char* const layouts[] = { "mono", "stereo", "5.1", "7.1", "7.1.2", "7.1.4" };
const char* const modes[] = { "CHANNELS", "TAPS", "PARTICLES" };
// The soak plays Ambisonics fields too, at their smallest, a middle and the
// largest order.
const char* const soakLayouts[] = { "mono", "stereo", "5.1", "7.1", "7.1.2", "7.1.4", "ambix1", "ambix3", "ambix7" };

void randomiseParameters(juce::AudioPluginInstance& plugin, juce::Random& random)
{
    for (auto* p : plugin.getParameters())
        p->setValue(random.nextFloat());
}

juce::AudioProcessorParameter* parameterNamed(juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName(256) == name)
            return p;
    return nullptr;
}

std::unique_ptr<juce::AudioPluginInstance> load(double sampleRate = 48000.0, int blockSize = 512)
{
    juce::String error;
    auto plugin = orvane::host::loadBundle(juce::File(ORVANE_BUNDLE_PATH), sampleRate, blockSize, error);
    EXPECT_NE(plugin, nullptr) << error;
    return plugin;
}

// Without setting the rate and block size beforehand: the hosting side
// skips the whole prepare of an active plug-in when they already match.
void preparePlugin(juce::AudioPluginInstance& plugin, const juce::String& layout, double sampleRate, int blockSize)
{
    ASSERT_TRUE(orvane::host::setLayout(plugin, layout)) << layout;
    plugin.prepareToPlay(sampleRate, blockSize);
}

int numChannelsOf(const juce::String& layout)
{
    return orvane::host::channelSetNamed(layout).size();
}

// The heap in use, mapped blocks included (the delay lines are large
// enough to be mapped on their own).
std::size_t heapInUse()
{
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}
} // namespace

TEST_F(HostedPlugin, BlockSizesThatChangeEveryBlockPlayLikeEvenBlocks)
{
    // With the parameters standing still, how the host cuts the signal into
    // blocks must not change what comes out.
    for (const char* mode : modes)
    {
        SCOPED_TRACE(mode);
        prepare("5.1", 48000.0, 512);
        setByText(parameter("Mode"), mode);
        setByText(parameter("Motion"), "Off");
        juce::Random random(7);
        juce::AudioBuffer<float> input(6, 48000);
        fillNoise(input, random);

        const auto even = render(*plugin, input, 512);
        plugin->releaseResources();
        plugin->prepareToPlay(48000.0, 512);

        juce::AudioBuffer<float> uneven(input);
        juce::MidiBuffer midi;
        for (int start = 0; start < uneven.getNumSamples();)
        {
            const int n = juce::jmin(1 + random.nextInt(512), uneven.getNumSamples() - start);
            juce::AudioBuffer<float> block(uneven.getArrayOfWritePointers(), 6, start, n);
            plugin->processBlock(block, midi);
            start += n;
        }
        ASSERT_TRUE(finiteAndBounded(uneven));
        float largest = 0.0f;
        for (int ch = 0; ch < 6; ++ch)
            for (int i = 0; i < uneven.getNumSamples(); ++i)
                largest = juce::jmax(largest, std::abs(uneven.getSample(ch, i) - even.getSample(ch, i)));
        EXPECT_LT(largest, 1e-5f);
        plugin->releaseResources();
    }
}

// JUCE 8.0.6's VST3 client copies each block's input into a scratch buffer
// sized at setupProcessing for the announced maximum; unpatched, a longer
// block overruns the heap ("double free or corruption"). The project's patch
// to the client processes such a block in pieces no longer than the maximum.
TEST_F(HostedPlugin, BlocksAboveTheAnnouncedMaximum)
{
    prepare("7.1.4", 48000.0, 64);
    juce::Random random(3);
    juce::AudioBuffer<float> input(12, 4096);
    fillNoise(input, random);
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(finiteAndBounded(render(*plugin, input, 64 + random.nextInt(4032))));
}

TEST_F(HostedPlugin, PreparedAgainWithOtherRatesAndLayoutsWhileParametersChange)
{
    // Between runs the host changes the rate and the layout, sometimes
    // without releasing first; every run's parameters are thrown around.
    // After each prepare the default state, restored, echoes at 300 ms of the
    // new rate on the new layout's first channel.
    juce::MemoryBlock defaults;
    plugin->getStateInformation(defaults);
    struct Run
    {
        double rate;
        const char* layout;
        int blockSize;
        bool releaseFirst;
    };
    // A layout can only change while the plug-in is released, so the runs
    // without a release keep the layout and change the rate.
    const Run runs[] = { { 22050.0, "7.1.4", 256, true },   { 192000.0, "7.1.4", 1024, false },
                         { 44100.0, "5.1", 64, true },      { 96000.0, "5.1", 512, false },
                         { 176400.0, "stereo", 333, true }, { 88200.0, "7.1.2", 2048, true },
                         { 48000.0, "7.1.2", 512, false },  { 22050.0, "mono", 32, true },
                         { 192000.0, "7.1", 4096, true } };
    juce::Random random(5);
    for (const Run& run : runs)
    {
        SCOPED_TRACE(juce::String(run.rate) + " Hz " + run.layout);
        if (run.releaseFirst)
            plugin->releaseResources();
        randomiseParameters(*plugin, random);
        preparePlugin(*plugin, run.layout, run.rate, run.blockSize);
        const int numChannels = numChannelsOf(run.layout);
        ASSERT_EQ(plugin->getTotalNumOutputChannels(), numChannels);
        ASSERT_EQ(plugin->getSampleRate(), run.rate);
        ASSERT_EQ(plugin->getBlockSize(), run.blockSize);

        juce::AudioBuffer<float> block(numChannels, run.blockSize);
        juce::MidiBuffer midi;
        for (int done = 0; done < static_cast<int>(run.rate / 2); done += run.blockSize)
        {
            randomiseParameters(*plugin, random);
            fillNoise(block, random);
            plugin->processBlock(block, midi);
            ASSERT_TRUE(finiteAndBounded(block));
        }

        plugin->setStateInformation(defaults.getData(), static_cast<int>(defaults.getSize()));
        plugin->reset();
        const int echoAt = juce::roundToInt(0.3 * run.rate);
        const auto out = render(*plugin, impulse(numChannels, echoAt + 64, 0), run.blockSize);
        EXPECT_GT(std::abs(out.getSample(0, echoAt)), 0.2f);
        EXPECT_LT(out.getMagnitude(0, 1, echoAt - 1), 1e-6f);
    }
}

TEST_F(HostedPlugin, ManyInstancesAtOncePlayAsEachWouldAlone)
{
    // Six instances, one per layout, with the same thrown-around settings,
    // run block by block in turn: each plays exactly what it plays alone, so
    // nothing is shared between instances.
    constexpr int numSamples = 24000, blockSize = 480;
    auto setUp = [](juce::AudioPluginInstance& p, const char* layout) {
        juce::Random random(21);
        randomiseParameters(p, random);
        for (auto* name : { "Global Bypass", "Kill Wet", "Bypass" })
            if (auto* param = parameterNamed(p, name))
                param->setValue(0.0f);
        setByText(*parameterNamed(p, "Mode"), "PARTICLES");
        preparePlugin(p, layout, 48000.0, blockSize);
    };
    auto inputFor = [](const char* layout) {
        juce::AudioBuffer<float> input(numChannelsOf(layout), numSamples);
        juce::Random random(31);
        fillNoise(input, random);
        return input;
    };

    std::vector<juce::AudioBuffer<float>> alone;
    for (const char* layout : layouts)
    {
        auto p = load();
        ASSERT_NE(p, nullptr);
        setUp(*p, layout);
        alone.push_back(render(*p, inputFor(layout), blockSize));
        p->releaseResources();
    }

    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
    std::vector<juce::AudioBuffer<float>> together;
    for (const char* layout : layouts)
    {
        instances.push_back(load());
        ASSERT_NE(instances.back(), nullptr);
        setUp(*instances.back(), layout);
        together.push_back(inputFor(layout));
    }
    juce::MidiBuffer midi;
    for (int start = 0; start < numSamples; start += blockSize)
        for (std::size_t k = 0; k < instances.size(); ++k)
        {
            juce::AudioBuffer<float> block(together[k].getArrayOfWritePointers(), together[k].getNumChannels(), start,
                                           blockSize);
            instances[k]->processBlock(block, midi);
        }

    for (std::size_t k = 0; k < instances.size(); ++k)
    {
        EXPECT_GT(alone[k].getMagnitude(0, numSamples), 0.0f);
        for (int ch = 0; ch < together[k].getNumChannels(); ++ch)
            for (int i = 0; i < numSamples; ++i)
                ASSERT_EQ(together[k].getSample(ch, i), alone[k].getSample(ch, i))
                    << layouts[k] << " channel " << ch << " sample " << i;
        instances[k]->releaseResources();
    }
}

TEST_F(HostedPlugin, CreatedAndDestroyedAHundredTimesWithoutLeaking)
{
    // Each instance holds tens of megabytes of delay lines: one that is not
    // given back shows at once in the heap.
    plugin.reset();
    juce::PluginDescription description;
    juce::String error;
    ASSERT_TRUE(orvane::host::describeBundle(bundle(), description, error)) << error;
    juce::VST3PluginFormat format;
    juce::Random random(41);
    std::size_t settled = 0;
    for (int i = 0; i < 100; ++i)
    {
        auto p = format.createInstanceFromDescription(description, 48000.0, 256, error);
        ASSERT_NE(p, nullptr) << error;
        // Every fourth one plays (and allocates its lines); the others are
        // only made, set and thrown away, as a host's scan or undo does.
        randomiseParameters(*p, random);
        if (i % 4 == 0)
        {
            const char* layout = layouts[(i / 4) % 6];
            preparePlugin(*p, layout, i % 8 == 0 ? 48000.0 : 44100.0, 256);
            juce::AudioBuffer<float> block(numChannelsOf(layout), 256);
            juce::MidiBuffer midi;
            for (int b = 0; b < 4; ++b)
            {
                randomiseParameters(*p, random);
                fillNoise(block, random);
                p->processBlock(block, midi);
                ASSERT_TRUE(finiteAndBounded(block));
            }
            if (i % 8 != 0)
                p->releaseResources(); // some hosts destroy without releasing
        }
        p.reset();
        if (i == 11)
            settled = heapInUse();
    }
    const auto grown = static_cast<double>(heapInUse()) - static_cast<double>(settled);
    EXPECT_LT(grown, 8.0 * 1024 * 1024) << "bytes the last 88 instances left behind";
}

// Every parameter but the mode set to random values every block, for a
// stretch of audio in each mode and layout. ORVANE_SOAK=<seconds> sets its
// length (1 means ten minutes, as `scripts/test.sh --soak` plays it); the
// default is short.
namespace
{
struct SoakCase
{
    int mode;   // index into modes, as the Mode parameter counts them
    int layout; // index into soakLayouts
};

// Test listings and failures name the case ("TAPS in 7.1.4").
void PrintTo(const SoakCase& c, std::ostream* os) { *os << modes[c.mode] << " in " << soakLayouts[c.layout]; }

std::vector<SoakCase> everyModeAndLayout()
{
    std::vector<SoakCase> cases;
    for (int mode = 0; mode < 3; ++mode)
        for (int layout = 0; layout < static_cast<int>(std::size(soakLayouts)); ++layout)
            cases.push_back({ mode, layout });
    return cases;
}
} // namespace

class HostileSoak : public HostedPlugin, public ::testing::WithParamInterface<SoakCase>
{
};

TEST_P(HostileSoak, RandomParametersEveryBlockStayFiniteAndBounded)
{
    const int mode = GetParam().mode;
    const char* layout = soakLayouts[GetParam().layout];
    double seconds = 20.0;
    if (const char* soak = std::getenv("ORVANE_SOAK"))
        seconds = std::atof(soak) <= 1.0 ? 600.0 : std::atof(soak);

    constexpr double rate = 48000.0;
    constexpr int maxBlock = 512;
    prepare(layout, rate, maxBlock);
    const int numChannels = numChannelsOf(layout);

    auto* modeParameter = &parameter("Mode");
    std::vector<juce::AudioProcessorParameter*> switches, others;
    for (auto* p : plugin->getParameters())
    {
        const auto name = p->getName(256);
        if (p == modeParameter)
            continue;
        // Bypass and kill on half the time would hide the wet path.
        (name == "Global Bypass" || name == "Kill Wet" || name == "Bypass" ? switches : others).push_back(p);
    }

    juce::Random random(1000 + 10 * mode + GetParam().layout);
    juce::AudioBuffer<float> buffer(numChannels, maxBlock);
    juce::MidiBuffer midi;
    const auto total = static_cast<long long>(seconds * rate);
    const auto started = std::chrono::steady_clock::now();
    float loudest = 0.0f;
    for (long long done = 0; done < total;)
    {
        const int n = 1 + random.nextInt(maxBlock);
        modeParameter->setValue(static_cast<float>(mode) / 2.0f);
        for (auto* p : others)
            p->setValue(random.nextFloat());
        for (auto* p : switches)
            p->setValue(random.nextInt(50) == 0 ? 1.0f : 0.0f);
        // Loud stretches and silent ones, so the loops fill and drain.
        const bool silent = (done / static_cast<long long>(rate)) % 4 == 3;
        if (silent)
            buffer.clear();
        else
            fillNoise(buffer, random);
        juce::AudioBuffer<float> block(buffer.getArrayOfWritePointers(), numChannels, 0, n);
        plugin->processBlock(block, midi);
        ASSERT_TRUE(finiteAndBounded(buffer, n)) << "after " << done << " samples";
        for (int ch = 0; ch < numChannels; ++ch)
            loudest = juce::jmax(loudest, buffer.getMagnitude(ch, 0, n));
        done += n;
    }
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    RecordProperty("audioSeconds", juce::String(seconds).toStdString());
    RecordProperty("wallSeconds", juce::String(took, 2).toStdString());
    RecordProperty("loudestOutput", juce::String(loudest).toStdString());
    std::printf("%s: %.0f s of audio in %.2f s, loudest output %.2f\n", layout, seconds, took, loudest);
}

INSTANTIATE_TEST_SUITE_P(EveryModeAndLayout, HostileSoak, ::testing::ValuesIn(everyModeAndLayout()),
                         [](const ::testing::TestParamInfo<SoakCase>& soak) {
                             return std::string(modes[soak.param.mode]) + "_"
                                    + juce::String(soakLayouts[soak.param.layout]).replaceCharacter('.', '_').toStdString();
                         });

