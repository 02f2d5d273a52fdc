#include "HostileHost.h"
#include "../support/HostCalls.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/vstspeaker.h>

#include <algorithm>
#include <string>
#include <vector>

// Hosts that disagree with the plug-in about its layout, driven through the
// bundle's own VST3 interfaces in the order such a host calls them. Whatever
// the host gets wrong, its audio must not fall silent: the channels both
// sides have are processed, and the rest pass through.

namespace
{
using namespace Steinberg;

constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int numSamples = 16384; // past channel 2's echo at 325 ms

// The audio processor interface of a loaded instance, driven as a host
// would: arrangements offered, processing set up and started, blocks of
// host buffers processed, and everything stopped again at the end.
class DirectHost
{
public:
    explicit DirectHost(juce::AudioPluginInstance& plugin) : component(vst3Component(plugin))
    {
        if (component != nullptr)
            component->queryInterface(Vst::IAudioProcessor::iid, reinterpret_cast<void**>(&audio));
    }

    ~DirectHost()
    {
        if (audio == nullptr)
            return;
        if (running)
        {
            audio->setProcessing(false);
            component->setActive(false);
        }
        audio->release();
    }

    bool valid() const { return audio != nullptr; }

    tresult offer(Vst::SpeakerArrangement in, Vst::SpeakerArrangement out)
    {
        return audio->setBusArrangements(&in, 1, &out, 1);
    }

    Vst::SpeakerArrangement arrangement(Vst::BusDirection direction)
    {
        Vst::SpeakerArrangement arrangement = 0;
        audio->getBusArrangement(direction, 0, arrangement);
        return arrangement;
    }

    void start()
    {
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, rate };
        audio->setupProcessing(setup);
        component->activateBus(Vst::kAudio, Vst::kInput, 0, true);
        component->activateBus(Vst::kAudio, Vst::kOutput, 0, true);
        component->setActive(true);
        audio->setProcessing(true);
        running = true;
    }

    void stop()
    {
        audio->setProcessing(false);
        component->setActive(false);
        running = false;
    }

    // Whole host buffers, one per channel, processed block by block; with
    // outputs == inputs the host processes in place.
    void process(std::vector<std::vector<float>>& inputs, std::vector<std::vector<float>>& outputs)
    {
        for (int start = 0; start < numSamples; start += blockSize)
            ASSERT_EQ(processBlock(inputs, outputs, start), kResultOk);
    }

    tresult processBlock(std::vector<std::vector<float>>& inputs, std::vector<std::vector<float>>& outputs, int start,
                         Vst::IParameterChanges* changes = nullptr, int length = blockSize)
    {
        std::vector<float*> in(inputs.size()), out(outputs.size());
        for (std::size_t c = 0; c < in.size(); ++c)
            in[c] = inputs[c].data() + start;
        for (std::size_t c = 0; c < out.size(); ++c)
            out[c] = outputs[c].data() + start;
        auto inBus = orvane::hosttest::busOf(in.data(), static_cast<int>(in.size()));
        auto outBus = orvane::hosttest::busOf(out.data(), static_cast<int>(out.size()));
        auto data = orvane::hosttest::oneBusBlock(inBus, outBus, length);
        data.inputParameterChanges = changes;
        // A host may send a channel count no bus can have.
        if (negativeChannelCount)
            inBus.numChannels = -1;
        return audio->process(data);
    }

    bool negativeChannelCount = false;

private:
    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* audio = nullptr;
    bool running = false;
};

std::vector<std::vector<float>> impulses(int numChannels)
{
    std::vector<std::vector<float>> buffers(static_cast<std::size_t>(numChannels),
                                            std::vector<float>(numSamples, 0.0f));
    for (auto& channel : buffers)
        channel[0] = 1.0f;
    return buffers;
}

// What a processed channel sounds like with the default settings: the dry
// impulse at 65 %, then the channel's own echo (300 ms plus 25 ms per
// channel) at 0.35 x -3 dB, and nothing between.
::testing::AssertionResult processed(const std::vector<float>& x, int channel)
{
    const int echoAt = juce::roundToInt((0.3 + 0.025 * channel) * rate);
    float between = 0.0f;
    for (int i = 1; i < echoAt; ++i)
        between = juce::jmax(between, std::abs(x[static_cast<std::size_t>(i)]));
    const float dry = x[0], echo = x[static_cast<std::size_t>(echoAt)];
    if (std::abs(dry - 0.65f) < 1e-4f && between < 1e-6f && std::abs(echo - 0.2475f) < 0.005f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "dry " << dry << ", largest before the echo " << between
                                         << ", echo at " << echoAt << " samples " << echo;
}
::testing::AssertionResult identical(const std::vector<float>& got, const std::vector<float>& sent)
{
    const auto [g, s] = std::mismatch(got.begin(), got.end(), sent.begin(), sent.end());
    if (g == got.end() && s == sent.end())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "first difference at sample " << (g - got.begin());
}
} // namespace

// Ardour 7.3 on a mono track: it offers the stereo plug-in stereo in and out
// (accepted), then stereo in and mono out (refused), and goes on as if
// nothing was refused, with two-channel buffers.
TEST_F(HostedPlugin, ARefusedArrangementLeavesThePluginAsItWas)
{
    DirectHost host(*plugin);
    ASSERT_TRUE(host.valid());
    ASSERT_EQ(host.offer(Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kStereo), kResultTrue);
    EXPECT_EQ(host.offer(Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kMono), kResultFalse);
    EXPECT_EQ(host.arrangement(Vst::kInput), Vst::SpeakerArr::kStereo);
    EXPECT_EQ(host.arrangement(Vst::kOutput), Vst::SpeakerArr::kStereo);

    host.start();
    auto inputs = impulses(2);
    auto outputs = impulses(2);
    host.process(inputs, outputs);
    EXPECT_TRUE(processed(outputs[0], 0));
    EXPECT_TRUE(processed(outputs[1], 1));
}

// A host that changes the layout while the plug-in is inactive and sends
// blocks before activating it again: the plug-in's buffers were made for the
// old layout, so it refuses those blocks and leaves the host's audio as it
// was. Activated again, it processes every channel of the new layout.
TEST_F(HostedPlugin, ALayoutChangedWhileInactiveIsProcessedOnlyOnceActivatedAgain)
{
    DirectHost host(*plugin);
    ASSERT_TRUE(host.valid());
    ASSERT_EQ(host.offer(Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kStereo), kResultTrue);
    host.start();
    host.stop();
    ASSERT_EQ(host.offer(Vst::SpeakerArr::k71_4, Vst::SpeakerArr::k71_4), kResultTrue);

    auto buffers = impulses(12);
    const auto sent = buffers;
    EXPECT_EQ(host.processBlock(buffers, buffers, 0), kResultFalse);
    for (std::size_t ch = 0; ch < buffers.size(); ++ch)
        EXPECT_TRUE(identical(buffers[ch], sent[ch])) << "channel " << ch;

    host.start();
    host.process(buffers, buffers);
    // Every channel but the LFE, which passes through, plays the dry mix;
    // the first two echo within the buffers.
    for (std::size_t ch = 0; ch < buffers.size(); ++ch)
        EXPECT_NEAR(buffers[ch][0], ch == 3 ? 1.0f : 0.65f, 1e-6f) << "channel " << ch;
    EXPECT_TRUE(processed(buffers[0], 0));
    EXPECT_TRUE(processed(buffers[1], 1));
}

// A host with Ambisonics tracks arranges them as the SDK's ACN arrangements:
// every order is accepted, input equal to output; one that differs leaves
// the layout as it was, as for speakers; and all 64 channels of the 7th
// order are processed.
TEST_F(HostedPlugin, EveryAmbisonicsOrderIsAcceptedAsTheSdkArrangesIt)
{
    using namespace Vst::SpeakerArr;
    DirectHost host(*plugin);
    ASSERT_TRUE(host.valid());
    for (const auto field : { kAmbi1stOrderACN, kAmbi2cdOrderACN, kAmbi3rdOrderACN, kAmbi4thOrderACN, kAmbi5thOrderACN,
                              kAmbi6thOrderACN, kAmbi7thOrderACN })
    {
        EXPECT_EQ(host.offer(field, field), kResultTrue) << std::hex << field;
        EXPECT_EQ(host.arrangement(Vst::kInput), field);
        EXPECT_EQ(host.arrangement(Vst::kOutput), field);
    }
    EXPECT_EQ(host.offer(kAmbi1stOrderACN, kAmbi3rdOrderACN), kResultFalse);
    EXPECT_EQ(host.offer(kAmbi1stOrderACN, k31Cine), kResultFalse) << "four channels, not a field";
    EXPECT_EQ(host.arrangement(Vst::kOutput), kAmbi7thOrderACN);

    host.start();
    auto buffers = impulses(64);
    host.process(buffers, buffers);
    for (std::size_t ch = 0; ch < buffers.size(); ++ch)
        EXPECT_NEAR(buffers[ch][0], 0.65f, 1e-6f) << "channel " << ch << " plays the dry mix";
}

TEST_F(HostedPlugin, BlocksWithOtherChannelCountsThanTheLayoutAreNeverSilenced)
{
    enum Expect
    {
        isProcessed, // dry and echo of its own channel
        passesInput, // exactly what came in
        isSilent     // nothing came in on that channel
    };
    struct Case
    {
        const char* what;
        Vst::SpeakerArrangement layout;
        int inputs, outputs;
        bool inPlace;
        std::vector<Expect> expect;
    };
    const Case cases[] = {
        { "mono layout, stereo buffers", Vst::SpeakerArr::kMono, 2, 2, false, { isProcessed, passesInput } },
        { "mono layout, stereo buffers in place", Vst::SpeakerArr::kMono, 2, 2, true, { isProcessed, passesInput } },
        { "stereo layout, one input", Vst::SpeakerArr::kStereo, 1, 2, false, { isProcessed, isSilent } },
        { "stereo layout, one output", Vst::SpeakerArr::kStereo, 2, 1, false, { isProcessed } },
        { "stereo layout, six-channel buffers", Vst::SpeakerArr::kStereo, 6, 6, false,
          { isProcessed, isProcessed, passesInput, passesInput, passesInput, passesInput } },
        { "stereo layout, two inputs, six outputs", Vst::SpeakerArr::kStereo, 2, 6, false,
          { isProcessed, isProcessed, isSilent, isSilent, isSilent, isSilent } },
        { "5.1 layout, stereo buffers", Vst::SpeakerArr::k51, 2, 2, false, { isProcessed, isProcessed } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        plugin.reset();
        juce::String error;
        plugin = orvane::host::loadBundle(bundle(), rate, blockSize, error);
        ASSERT_NE(plugin, nullptr) << error;
        {
            DirectHost host(*plugin);
            ASSERT_TRUE(host.valid());
            ASSERT_EQ(host.offer(c.layout, c.layout), kResultTrue);
            host.start();
            auto inputs = impulses(c.inputs);
            for (std::size_t ch = 0; ch < inputs.size(); ++ch)
                inputs[ch][100] = 0.125f * static_cast<float>(ch + 1); // tells the channels apart
            const auto sent = inputs;
            auto separate = impulses(c.outputs);
            auto& outputs = c.inPlace ? inputs : separate;
            host.process(inputs, outputs);

            ASSERT_EQ(outputs.size(), c.expect.size());
            for (std::size_t ch = 0; ch < c.expect.size(); ++ch)
            {
                SCOPED_TRACE("output " + std::to_string(ch));
                auto out = outputs[ch];
                switch (c.expect[ch])
                {
                    case isProcessed:
                        EXPECT_NEAR(out[100], 0.65f * sent[ch][100], 1e-4f);
                        out[100] = 0.0f; // the marker's dry sound; its echo comes after the one checked
                        EXPECT_TRUE(processed(out, static_cast<int>(ch)));
                        break;
                    case passesInput: EXPECT_TRUE(identical(out, sent[ch])); break;
                    case isSilent:
                        EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0.0f);
                        EXPECT_EQ(*std::min_element(out.begin(), out.end()), 0.0f);
                        break;
                }
            }
        }
        plugin->releaseResources();
    }
}

// A block the plug-in refuses still carries the host's automation, and a host
// does not send a value again that did not change: the parameter changes of
// a refused block are applied all the same. A block of no samples, which
// hosts send to flush parameters, is never refused.
TEST_F(HostedPlugin, RefusedBlocksKeepTheirParameterChanges)
{
    const auto* dryWet = dynamic_cast<juce::HostedAudioProcessorParameter*>(&parameter("Dry / Wet"));
    ASSERT_NE(dryWet, nullptr);
    const auto dryWetId = static_cast<Vst::ParamID>(dryWet->getParameterID().getLargeIntValue());

    DirectHost host(*plugin);
    ASSERT_TRUE(host.valid());
    ASSERT_EQ(host.offer(Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kStereo), kResultTrue);
    host.start();

    struct Case
    {
        const char* what;
        Vst::SpeakerArrangement layout; // offered while inactive, before the block; 0: none
        int numSamples;
        bool malformed;
        float wet;
        tresult expected;
    };
    const Case cases[] {
        { "a block after a layout change, before activation", Vst::SpeakerArr::k71_4, blockSize, false, 0.5f,
          kResultFalse },
        { "a block of no samples after a layout change", Vst::SpeakerArr::kStereo, 0, false, 0.6f, kResultOk },
        { "a block with a negative channel count", 0, blockSize, true, 0.7f, kResultFalse },
    };
    for (const auto& c : cases)
    {
        host.stop();
        if (c.layout != 0)
            ASSERT_EQ(host.offer(c.layout, c.layout), kResultTrue) << c.what;
        else
            host.start(); // the malformed block comes while the plug-in plays
        const auto numChannels = c.layout == Vst::SpeakerArr::k71_4 ? 12 : 2;

        orvane::hostcalls::ParameterChanges changes;
        changes.add(dryWetId, 0, c.wet);
        auto buffers = impulses(numChannels);
        host.negativeChannelCount = c.malformed;
        EXPECT_EQ(host.processBlock(buffers, buffers, 0, &changes, c.numSamples), c.expected) << c.what;
        host.negativeChannelCount = false;

        // Prepared afresh, the instance starts on the values it was sent.
        host.stop();
        host.start();
        buffers = impulses(numChannels);
        ASSERT_EQ(host.processBlock(buffers, buffers, 0), kResultOk) << c.what;
        EXPECT_NEAR(buffers[0][0], 1.0f - c.wet, 1e-4f) << c.what << ": the dry level follows the change";
    }
}

// Most hosts process in place, handing over the same channels as input and
// output; the plug-in then works in the host's own channels, which in 7.1.4
// it orders differently from the host. Every channel must sound exactly as
// when the host gives separate output buffers.
TEST_F(HostedPlugin, InPlaceAndSeparateBuffersSoundTheSame)
{
    DirectHost host(*plugin);
    ASSERT_TRUE(host.valid());
    ASSERT_EQ(host.offer(Vst::SpeakerArr::k71_4, Vst::SpeakerArr::k71_4), kResultTrue);

    // Each channel its own impulse, so a channel played from another's place
    // shows.
    std::vector<std::vector<float>> inputs(12, std::vector<float>(numSamples, 0.0f));
    for (std::size_t ch = 0; ch < inputs.size(); ++ch)
        inputs[ch][100 * ch] = 1.0f - 0.05f * static_cast<float>(ch);

    host.start();
    auto separate = impulses(12);
    auto sent = inputs;
    host.process(sent, separate);
    host.stop();

    host.start();
    auto inPlace = inputs;
    host.process(inPlace, inPlace);
    for (std::size_t ch = 0; ch < inPlace.size(); ++ch)
        EXPECT_TRUE(identical(inPlace[ch], separate[ch])) << "channel " << ch;
    EXPECT_TRUE(processed(inPlace[0], 0));
}
