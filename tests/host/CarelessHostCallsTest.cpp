#include "HostileHost.h"

#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

// Calls a careless host makes through the bundle's own VST3 interfaces,
// which the framework's hosting never makes: blocks before prepare and after
// release, no announced block size, malformed blocks, process contexts of
// any shape. Nothing crashes, the host's buffers are touched only as the
// call allows, and the echoes play on.

using namespace orvane::hosttest;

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
        auto in = busOf(inPointers.data(), numChannels);
        auto out = busOf(outPointers.data(), numChannels);
        auto data = oneBusBlock(in, out, numSamples);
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
        bus = busOf(channels.data(), 2);
        data = oneBusBlock(bus, bus, numSamples);
    };
    // Untouched means bit for bit what the host wrote.
    const auto unchanged = [&] {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
            {
                const float wrote = ch == 0 && i == 0 ? 1.0f : untouched;
                const float now = buffer.getSample(ch, i);
                if (std::memcmp(&now, &wrote, sizeof(float)) != 0)
                    return false;
            }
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
            auto bus = busOf(channels.data(), 2);
            Vst::ProcessContext context {};
            context.state = playing;
            context.sampleRate = 48000.0;
            context.projectTimeSamples = start;
            shape.fill(context);
            auto data = oneBusBlock(bus, bus, juce::jmin(500, buffer.getNumSamples() - start));
            data.processContext = &context;
            ASSERT_EQ(audio->process(data), kResultOk);
        }
        ASSERT_TRUE(finiteAndBounded(buffer));
        EXPECT_GT(std::abs(buffer.getSample(0, 14400)), 0.2f) << "the 300 ms echo";
    }
    audio->release();
}
