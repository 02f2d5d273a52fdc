#include "HostFixture.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <malloc.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <ostream>
#include <vector>

// Hosts that break the rules: block sizes that change every block, calls
// out of order, sample rates and layouts changed between runs, many
// instances, every parameter thrown around every block. The output stays
// finite and bounded and nothing crashes or leaks.

namespace
{
const char* const layouts[] = { "mono", "stereo", "5.1", "7.1", "7.1.2", "7.1.4" };
const char* const modes[] = { "CHANNELS", "TAPS", "PARTICLES" };

// +60 dBFS: no output may go above it for inputs within 0 dBFS.
constexpr float loudestAllowed = 1000.0f;

void fillNoise(juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* x = buffer.getWritePointer(ch);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            x[i] = 2.0f * random.nextFloat() - 1.0f;
    }
}

// Where the first non-finite or too loud output sample is, if any.
struct Fault
{
    bool found = false;
    int channel = 0, sample = 0;
    float value = 0.0f;
};

Fault findFault(const juce::AudioBuffer<float>& buffer, int numSamples = -1)
{
    const int n = numSamples < 0 ? buffer.getNumSamples() : numSamples;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const auto* x = buffer.getReadPointer(ch);
        for (int i = 0; i < n; ++i)
            if (! (std::abs(x[i]) <= loudestAllowed))
                return { true, ch, i, x[i] };
    }
    return {};
}

::testing::AssertionResult finiteAndBounded(const juce::AudioBuffer<float>& buffer, int numSamples = -1)
{
    const auto fault = findFault(buffer, numSamples);
    if (! fault.found)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "channel " << fault.channel << " sample " << fault.sample << " is "
                                         << fault.value;
}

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

// The instance's own VST3 audio processor, for the calls a careless host
// makes that the framework's hosting never does; the caller releases it.
Steinberg::Vst::IAudioProcessor* audioProcessorOf(juce::AudioPluginInstance& plugin)
{
    Steinberg::Vst::IAudioProcessor* audio = nullptr;
    if (auto* component = vst3Component(plugin))
        component->queryInterface(Steinberg::Vst::IAudioProcessor::iid, reinterpret_cast<void**>(&audio));
    return audio;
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

TEST_F(HostedPlugin, ProcessBeforePrepareAndAfterRelease)
{
    // The hosting side of the framework never forwards a block while the
    // plug-in is inactive, so these calls go to the component's own audio
    // processor interface, as a careless host's would.
    using namespace Steinberg;
    auto* component = vst3Component(*plugin);
    ASSERT_NE(component, nullptr);
    Vst::IAudioProcessor* audio = nullptr;
    ASSERT_EQ(component->queryInterface(Vst::IAudioProcessor::iid, reinterpret_cast<void**>(&audio)), kResultOk);
    ASSERT_NE(audio, nullptr);

    const int numChannels = plugin->getTotalNumOutputChannels();
    ASSERT_GT(numChannels, 0);
    ASSERT_EQ(plugin->getTotalNumInputChannels(), numChannels);
    juce::Random random(11);
    auto processDirectly = [&](int numSamples) {
        juce::AudioBuffer<float> input(numChannels, numSamples), output(numChannels, numSamples);
        fillNoise(input, random);
        output.clear();
        std::vector<float*> inPointers(input.getArrayOfWritePointers(), input.getArrayOfWritePointers() + numChannels);
        std::vector<float*> outPointers(output.getArrayOfWritePointers(), output.getArrayOfWritePointers() + numChannels);
        Vst::AudioBusBuffers in {}, out {};
        in.numChannels = out.numChannels = numChannels;
        in.channelBuffers32 = inPointers.data();
        out.channelBuffers32 = outPointers.data();
        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = numSamples;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &in;
        data.outputs = &out;
        EXPECT_EQ(audio->process(data), kResultOk);
        return std::make_pair(input, output);
    };

    // A host that activates the buses but never the component.
    ASSERT_EQ(component->activateBus(Vst::kAudio, Vst::kInput, 0, true), kResultOk);
    ASSERT_EQ(component->activateBus(Vst::kAudio, Vst::kOutput, 0, true), kResultOk);
    for (const int n : { 1, 100, 512 }) // at most the block size the instance was created with
    {
        const auto [input, output] = processDirectly(n);
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(output.getSample(ch, i), input.getSample(ch, i)) << "unprepared: the audio passes untouched";
    }

    prepare("stereo", 48000.0, 512);
    juce::AudioBuffer<float> noise(2, 48000);
    fillNoise(noise, random);
    ASSERT_TRUE(finiteAndBounded(render(*plugin, noise, 512)));
    plugin->releaseResources();
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(finiteAndBounded(processDirectly(1 + random.nextInt(512)).second)) << "after release";
    audio->release();

    // Prepared again, the instance plays its default echo as a fresh one.
    plugin->prepareToPlay(48000.0, 512);
    const auto out = render(*plugin, impulse(2, 16000, 0), 512);
    EXPECT_NEAR(out.getSample(0, 0), 0.65f, 1e-6f);
    EXPECT_LT(out.getMagnitude(0, 1, 14399), 1e-6f) << "the memory of the noise is gone";
    EXPECT_GT(std::abs(out.getSample(0, 14400)), 0.2f) << "the 300 ms echo";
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
    int layout; // index into layouts
};

// Test listings and failures name the case ("TAPS in 7.1.4").
void PrintTo(const SoakCase& c, std::ostream* os) { *os << modes[c.mode] << " in " << layouts[c.layout]; }

std::vector<SoakCase> everyModeAndLayout()
{
    std::vector<SoakCase> cases;
    for (int mode = 0; mode < 3; ++mode)
        for (int layout = 0; layout < 6; ++layout)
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
    const char* layout = layouts[GetParam().layout];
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
                         [](const ::testing::TestParamInfo<SoakCase>& info) {
                             return std::string(modes[info.param.mode]) + "_"
                                    + juce::String(layouts[info.param.layout]).replaceCharacter('.', '_').toStdString();
                         });

// A host that announces no maximum block size (0) in setupProcessing, then
// sends blocks of any length: the client prepares buffers of its own and
// processes longer blocks in pieces, so the default echo plays as usual.
TEST_F(HostedPlugin, AHostThatAnnouncesNoBlockSizeStillGetsItsEchoes)
{
    for (const int sent : { 512, 4096 })
    {
        SCOPED_TRACE(sent);
        plugin->releaseResources();
        plugin->prepareToPlay(48000.0, 0);
        const auto out = render(*plugin, impulse(2, 16384, 0), sent);
        EXPECT_NEAR(out.getSample(0, 0), 0.65f, 1e-6f) << "the dry signal";
        EXPECT_GT(std::abs(out.getSample(0, 14400)), 0.2f) << "the 300 ms echo";
        EXPECT_LT(out.getMagnitude(0, 1, 14399), 1e-6f);
    }
}

// Process calls a careless host makes through the audio processor interface
// itself: lengths that cannot be audio are refused before the host's buffers
// are touched, and channels the host left null are skipped while the others
// are processed.
TEST_F(HostedPlugin, MalformedBlocksAreRefusedAndNullChannelsSkipped)
{
    using namespace Steinberg;
    prepare("stereo", 48000.0, 512);
    auto* audio = audioProcessorOf(*plugin);
    ASSERT_NE(audio, nullptr);

    constexpr int length = 512;
    constexpr float untouched = 0.125f;
    juce::AudioBuffer<float> buffer(2, length);
    std::array<float*, 2> channels {};
    Vst::AudioBusBuffers bus {};
    Vst::ProcessData data;
    // In place, as most hosts process: the input is also the output.
    const auto reset = [&](int numSamples) {
        buffer.clear();
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                buffer.setSample(ch, i, untouched);
        buffer.setSample(0, 0, 1.0f);
        channels = { buffer.getWritePointer(0), buffer.getWritePointer(1) };
        bus = {};
        bus.numChannels = 2;
        bus.channelBuffers32 = channels.data();
        data = {};
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = numSamples;
        data.numInputs = data.numOutputs = 1;
        data.inputs = data.outputs = &bus;
    };
    const auto unchanged = [&] {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                if (buffer.getSample(ch, i) != (ch == 0 && i == 0 ? 1.0f : untouched))
                    return false;
        return true;
    };

    struct Refused { const char* what; int numSamples; std::function<void()> spoil; };
    const Refused refused[] {
        { "a negative length", -1, [] {} },
        { "a length of minus a block", -4096, [] {} },
        { "a length no host means", (1 << 24) + 1, [] {} },
        { "a negative channel count", length, [&] { bus.numChannels = -2; } },
        { "a negative bus count", length, [&] { data.numOutputs = -1; } },
        { "buses counted but missing", length, [&] { data.inputs = nullptr; } },
    };
    for (const auto& r : refused)
    {
        reset(r.numSamples);
        r.spoil();
        EXPECT_EQ(audio->process(data), kResultFalse) << r.what;
        EXPECT_TRUE(unchanged()) << r.what << ": the host's audio is as it sent it";
    }

    // One channel left null: the other is processed (its dry signal at the
    // default mix), and nothing is written through the null one.
    reset(length);
    channels[1] = nullptr;
    EXPECT_EQ(audio->process(data), kResultOk);
    EXPECT_NEAR(buffer.getSample(0, 0), 0.65f, 1e-6f);

    // The whole channel array left null.
    reset(length);
    bus.channelBuffers32 = nullptr;
    audio->process(data);
    audio->release();

    // The instance plays on as before.
    plugin->reset();
    const auto out = render(*plugin, impulse(2, 16000, 0), 512);
    EXPECT_NEAR(out.getSample(0, 0), 0.65f, 1e-6f);
    EXPECT_GT(std::abs(out.getSample(0, 14400)), 0.2f);
}

// Process contexts a careless host fills in: SMPTE marked valid at 0 frames
// per second, no sample rate or a non-finite one, a non-finite tempo,
// positions at either end of the timeline. The plug-in reads the transport
// from them every block; its echoes play on, finite.
TEST_F(HostedPlugin, ProcessContextsOfAnyShapeLeaveTheEchoesPlaying)
{
    using namespace Steinberg;
    prepare("stereo", 48000.0, 512);
    auto* audio = audioProcessorOf(*plugin);
    ASSERT_NE(audio, nullptr);

    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr auto playing = Vst::ProcessContext::kPlaying;
    struct Shape { const char* what; std::function<void(Vst::ProcessContext&)> fill; };
    const Shape shapes[] {
        { "SMPTE valid at 0 frames per second", [playing](auto& c) { c.state = playing | Vst::ProcessContext::kSmpteValid;
                                                              c.smpteOffsetSubframes = 80; } },
        { "no sample rate", [](auto& c) { c.sampleRate = 0.0; } },
        { "a non-finite rate and tempo", [nan](auto& c) { c.sampleRate = nan;
                                                          c.state |= Vst::ProcessContext::kTempoValid;
                                                          c.tempo = nan; } },
        { "the last position", [](auto& c) { c.projectTimeSamples = std::numeric_limits<int64>::max(); } },
        { "the first position", [](auto& c) { c.projectTimeSamples = std::numeric_limits<int64>::min(); } },
    };
    for (const auto& shape : shapes)
    {
        SCOPED_TRACE(shape.what);
        plugin->reset();
        juce::AudioBuffer<float> buffer(2, 16000);
        buffer.clear();
        buffer.setSample(0, 0, 1.0f);
        for (int start = 0; start < buffer.getNumSamples(); start += 500)
        {
            std::array<float*, 2> channels { buffer.getWritePointer(0, start), buffer.getWritePointer(1, start) };
            Vst::AudioBusBuffers bus {};
            bus.numChannels = 2;
            bus.channelBuffers32 = channels.data();
            Vst::ProcessContext context {};
            context.state = playing;
            context.sampleRate = 48000.0;
            context.projectTimeSamples = start;
            shape.fill(context);
            Vst::ProcessData data;
            data.processMode = Vst::kRealtime;
            data.symbolicSampleSize = Vst::kSample32;
            data.numSamples = juce::jmin(500, buffer.getNumSamples() - start);
            data.numInputs = data.numOutputs = 1;
            data.inputs = data.outputs = &bus;
            data.processContext = &context;
            ASSERT_EQ(audio->process(data), kResultOk);
        }
        ASSERT_TRUE(finiteAndBounded(buffer));
        EXPECT_GT(std::abs(buffer.getSample(0, 14400)), 0.2f) << "the 300 ms echo";
    }
    audio->release();
}
