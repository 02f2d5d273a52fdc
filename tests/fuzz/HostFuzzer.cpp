// Plays a host that misbehaves in ways no list of tests foresees: the
// fuzzer's bytes become a sequence of calls on the built bundle's VST3
// component and audio processor (setupProcessing with any rate and block
// size, bus arrangements, activation, process calls of any length with null,
// aliased or missing channel pointers, any process context and timeline
// position, parameter changes at any offset, saved states of any content).
// Nothing may crash, read or write outside what the host handed over, or
// turn finite input into non-finite output.
#include "HostSupport.h"
#include "../support/HostCalls.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
#include <pluginterfaces/vst/vstspeaker.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

using namespace Steinberg;

namespace
{
// The pool and the bus arrays are sized from these: two directions of 3 buses with 16 channels
// each make 96 pool channels, inputs at 0 to 47 and outputs at 48 to 95.
constexpr int maxBuses = 3;
constexpr int maxChannelsPerBus = 16;
// The longest block given real buffers; longer or negative lengths come with
// small buffers, which the plug-in must refuse without touching.
constexpr int longestRealBlock = 16384;

// One loaded plug-in with what the calls need to drive it. The JUCE initialiser is declared first
// so that it exists before the plug-in is loaded.
struct Host
{
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* audio = nullptr;
    std::vector<Vst::ParamID> parameterIds;
    juce::MemoryBlock defaultState;

    // Every channel the host hands over points into this pool.
    std::vector<std::vector<float>> pool;

    Host()
    {
        juce::String error;
        plugin = orvane::host::loadBundle(juce::File(ORVANE_BUNDLE_PATH), 48000.0, 512, error);
        // A failed load aborts, so a run cannot pass by testing nothing.
        if (plugin == nullptr)
        {
            std::fprintf(stderr, "cannot load the bundle: %s\n", error.toRawUTF8());
            std::abort();
        }
        component = orvane::hostcalls::componentOf(*plugin);
        if (component == nullptr
            || component->queryInterface(Vst::IAudioProcessor::iid, reinterpret_cast<void**>(&audio)) != kResultOk)
            std::abort();
        parameterIds = orvane::hostcalls::parameterIdsOf(*plugin);
        // Taken before any fuzzed call, so this is the state of a newly loaded plug-in.
        // startAfresh() restores it and loadState() alters copies of it.
        orvane::hostcalls::BytesStream saved;
        component->getState(&saved);
        defaultState = saved.bytes;
        pool.assign(2 * maxBuses * maxChannelsPerBus, std::vector<float>(longestRealBlock));
    }

    // Each input starts from the same place: inactive, stereo, 48 kHz, the
    // default sound.
    void startAfresh()
    {
        // Processing stops before deactivation, and both come before the arrangement and setup
        // calls, which VST3 expects on an inactive component. The component stays inactive
        // afterwards, so an input has to choose setActive(true) itself to reach active processing.
        audio->setProcessing(false);
        component->setActive(false);
        Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
        audio->setBusArrangements(&stereo, 1, &stereo, 1);
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, 512, 48000.0 };
        audio->setupProcessing(setup);
        // One instance serves all inputs, so parameters changed by the previous input would
        // otherwise carry over, and a crash might not repeat from its own bytes.
        orvane::hostcalls::BytesStream state(defaultState);
        component->setState(&state);
        component->activateBus(Vst::kAudio, Vst::kInput, 0, true);
        component->activateBus(Vst::kAudio, Vst::kOutput, 0, true);
    }
};

// The pointer is never deleted, so no plug-in teardown runs among the static destructors at exit.
Host& host()
{
    static auto* shared = new Host(); // loaded once, as a host keeps a plug-in inserted
    return *shared;
}

// N must be at least 1, since N - 1 is the last index. Once the bytes run out the provider returns
// the lower end of a range, which here means the first choice.
template <typename T, std::size_t N>
T pick(FuzzedDataProvider& in, const std::array<T, N>& choices)
{
    return choices[in.ConsumeIntegralInRange<std::size_t>(0, N - 1)];
}

// Half the draws come from a list that mixes ordinary rates with zero, negative, non-finite and
// extreme ones; the other half spread over 1 to 400000.
double anyRate(FuzzedDataProvider& in)
{
    constexpr std::array<double, 12> rates { 44100.0, 48000.0, 96000.0, 192000.0, 22050.0, 8000.0,
                                             0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(),
                                             std::numeric_limits<double>::infinity(), 1.0e9, 1.0e-3 };
    return in.ConsumeBool() ? pick(in, rates) : in.ConsumeFloatingPointInRange(1.0, 400000.0);
}

// Random lengths stop at longestRealBlock, so lengths the pool cannot hold come only from the
// list: the two negative ones, 16777217 and the largest int32.
int32 anyLength(FuzzedDataProvider& in)
{
    constexpr std::array<int32, 10> lengths { 0, 1, 16, 64, 512, 4096, -1, -4096, (1 << 24) + 1,
                                              std::numeric_limits<int32>::max() };
    return in.ConsumeBool() ? pick(in, lengths) : in.ConsumeIntegralInRange<int32>(0, longestRealBlock);
}

// The raw integer is a speaker bit mask with any pattern of bits, so it can describe layouts that
// no named arrangement has.
Vst::SpeakerArrangement anyArrangement(FuzzedDataProvider& in)
{
    constexpr std::array<Vst::SpeakerArrangement, 9> known {
        Vst::SpeakerArr::kMono, Vst::SpeakerArr::kStereo, Vst::SpeakerArr::k51, Vst::SpeakerArr::k71CineSideFill,
        Vst::SpeakerArr::k71_2, Vst::SpeakerArr::k71_4, Vst::SpeakerArr::k50, Vst::SpeakerArr::kEmpty,
        Vst::SpeakerArr::k40Music
    };
    return in.ConsumeBool() ? pick(in, known) : in.ConsumeIntegral<Vst::SpeakerArrangement>();
}

void setUpProcessing(Host& h, FuzzedDataProvider& in)
{
    Vst::ProcessSetup setup {};
    // -1 and 3 lie just outside VST3's three modes, 0 to 2.
    setup.processMode = in.ConsumeIntegralInRange<int32>(-1, 3);
    setup.symbolicSampleSize = in.ConsumeBool() ? Vst::kSample32 : Vst::kSample64;
    // Zero, a host that announces no block size, takes at least half the draws.
    setup.maxSamplesPerBlock = in.ConsumeBool() ? anyLength(in) : 0;
    setup.sampleRate = anyRate(in);
    h.audio->setupProcessing(setup);
}

void arrangeBuses(Host& h, FuzzedDataProvider& in)
{
    std::array<Vst::SpeakerArrangement, maxBuses> ins {}, outs {};
    const int numIns = in.ConsumeIntegralInRange(0, maxBuses - 1);
    const int numOuts = in.ConsumeIntegralInRange(0, maxBuses - 1);
    for (auto& a : ins)
        a = anyArrangement(in);
    // Half the time the outputs stay equal to the inputs, because independent picks would seldom
    // give matching layouts.
    outs = ins;
    if (in.ConsumeBool())
        for (auto& a : outs)
            a = anyArrangement(in);
    h.audio->setBusArrangements(ins.data(), numIns, outs.data(), numOuts);
}

// Buses whose channels point into the pool, at null, at each other, or (for
// lengths the pool cannot hold) at buffers far too short to be touched.
struct Buses
{
    // fillBuses() stores pointers from buses into channels of the same object, so a filled Buses
    // must stay where it is: a copy would still point into the original.
    std::array<Vst::AudioBusBuffers, maxBuses> buses {};
    std::array<std::array<float*, maxChannelsPerBus>, maxBuses> channels {};
};

// Each channel owns one pool buffer, counted from firstPoolChannel. For outputs that start at 48,
// bus 1 channel 2 owns buffer 48 + 16 + 2 = 66.
void fillBuses(Host& h, FuzzedDataProvider& in, Buses& b, int numBuses, int firstPoolChannel, int32 length)
{
    const bool real = length >= 0 && length <= longestRealBlock;
    for (int bus = 0; bus < numBuses; ++bus)
    {
        auto& buffers = b.buses[(std::size_t) bus];
        // The count is drawn apart from the pointers, but all 16 pointers are set below, so even
        // the largest count stays within the array.
        buffers.numChannels = in.ConsumeIntegralInRange(-1, maxChannelsPerBus);
        buffers.silenceFlags = in.ConsumeIntegral<uint64>();
        buffers.channelBuffers32 = in.ConsumeIntegralInRange(0, 15) == 0 ? nullptr : b.channels[(std::size_t) bus].data();
        for (int c = 0; c < maxChannelsPerBus; ++c)
        {
            auto& channel = h.pool[(std::size_t) (firstPoolChannel + bus * maxChannelsPerBus + c)];
            float*& pointer = b.channels[(std::size_t) bus][(std::size_t) c];
            // Of ten values one gives null, one gives any pool buffer, perhaps shared with another
            // bus or direction, and eight give the channel's own buffer.
            switch (in.ConsumeIntegralInRange(0, 9))
            {
                case 0: pointer = nullptr; break;
                case 1: pointer = h.pool[(std::size_t) in.ConsumeIntegralInRange<std::size_t>(0, h.pool.size() - 1)].data(); break;
                default: pointer = channel.data(); break;
            }
            // Output buffers are filled too, with a sine of at most 0.5, so samples the plug-in
            // leaves alone do not fail the finite check. Lengths beyond the pool skip the fill,
            // which would run past the buffer's 16384 samples.
            if (real && pointer == channel.data())
                for (int i = 0; i < length; ++i)
                    channel[(std::size_t) i] = std::sin(0.01f * (float) (i + c)) * 0.5f;
        }
    }
}

void process(Host& h, FuzzedDataProvider& in)
{
    Vst::ProcessData data;
    data.processMode = in.ConsumeIntegralInRange<int32>(-1, 3);
    data.symbolicSampleSize = in.ConsumeBool() ? Vst::kSample32 : in.ConsumeIntegral<int32>();
    data.numSamples = anyLength(in);
    data.numInputs = in.ConsumeIntegralInRange(-1, maxBuses);
    data.numOutputs = in.ConsumeIntegralInRange(-1, maxBuses);

    Buses inputs, outputs;
    // A negative count still reaches the plug-in through data; only the filling treats it as no
    // buses.
    fillBuses(h, in, inputs, std::max(0, (int) data.numInputs), 0, data.numSamples);
    fillBuses(h, in, outputs, std::max(0, (int) data.numOutputs), maxBuses * maxChannelsPerBus, data.numSamples);
    data.inputs = in.ConsumeIntegralInRange(0, 15) == 0 ? nullptr : inputs.buses.data();
    data.outputs = in.ConsumeIntegralInRange(0, 15) == 0 ? nullptr : outputs.buses.data();
    // The bus counts stay as drawn. With one input and three outputs the plug-in finds two zeroed
    // entries with null channel arrays, and reading them stays in bounds because the array has
    // three entries.
    if (in.ConsumeBool()) // in place, as many hosts process
        data.outputs = data.inputs;

    // Declared outside the branch because data points at it until process() returns.
    Vst::ProcessContext context {};
    if (in.ConsumeBool())
    {
        // Random flag bits mark fields as valid or not, whatever they hold.
        context.state = in.ConsumeIntegral<uint32>();
        context.sampleRate = anyRate(in);
        constexpr std::array<int64, 6> positions { 0, 48000LL * 3600, 1LL << 40, -1,
                                                   std::numeric_limits<int64>::max(),
                                                   std::numeric_limits<int64>::min() };
        context.projectTimeSamples = in.ConsumeBool() ? pick(in, positions) : in.ConsumeIntegral<int64>();
        context.continousTimeSamples = in.ConsumeIntegral<int64>();
        context.projectTimeMusic = in.ConsumeFloatingPoint<double>();
        context.tempo = in.ConsumeFloatingPoint<double>();
        context.timeSigNumerator = in.ConsumeIntegral<int32>();
        context.timeSigDenominator = in.ConsumeIntegral<int32>();
        data.processContext = &context;
    }

    orvane::hostcalls::ParameterChanges changes, outputChanges;
    const int numChanges = in.ConsumeIntegralInRange(0, 8);
    // An empty id list ends the loop before size() - 1 could wrap round to a huge index.
    for (int i = 0; i < numChanges && ! h.parameterIds.empty(); ++i)
    {
        // One change in ten goes to an arbitrary id, which the plug-in may not know; likewise one
        // value in ten may lie outside 0 to 1.
        const auto id = in.ConsumeIntegralInRange(0, 9) == 0
                            ? in.ConsumeIntegral<Vst::ParamID>()
                            : h.parameterIds[in.ConsumeIntegralInRange<std::size_t>(0, h.parameterIds.size() - 1)];
        const double value = in.ConsumeIntegralInRange(0, 9) == 0 ? in.ConsumeFloatingPoint<double>()
                                                                   : in.ConsumeProbability<double>();
        // The offset is drawn without regard to the block length, so it may fall before the block
        // or past its end.
        changes.add(id, in.ConsumeIntegralInRange<int32>(-10, 20000), value);
    }
    if (in.ConsumeBool())
        data.inputParameterChanges = &changes;
    if (in.ConsumeBool())
        data.outputParameterChanges = &outputChanges;

    // The result is ignored because a refusal is a valid answer. The check below runs for refused
    // blocks as well.
    h.audio->process(data);

    // Finite input stays finite: every channel of an output bus the host
    // handed over in full, with its own buffers.
    if (data.numSamples <= 0 || data.numSamples > longestRealBlock || data.outputs == nullptr)
        return;
    // Negative bus and channel counts make these loops run zero times.
    for (int bus = 0; bus < data.numOutputs; ++bus)
    {
        const auto& buffers = data.outputs[bus];
        if (buffers.channelBuffers32 == nullptr)
            continue;
        for (int c = 0; c < buffers.numChannels; ++c)
            if (const float* x = buffers.channelBuffers32[c])
                for (int i = 0; i < data.numSamples; ++i)
                    if (! std::isfinite(x[i]))
                    {
                        // The message names the sample, and the abort makes libFuzzer report the
                        // input as a crash.
                        std::fprintf(stderr, "non-finite output: bus %d channel %d sample %d\n", bus, c, i);
                        std::abort();
                    }
    }
}

void loadState(Host& h, FuzzedDataProvider& in)
{
    // When fewer bytes remain than asked for, the provider returns just those.
    const auto bytes = in.ConsumeBytes<char>(in.ConsumeIntegralInRange<std::size_t>(0, 4096));
    juce::MemoryBlock block(bytes.data(), bytes.size());
    // Half the time a real saved state with some of its bytes changed, so
    // the loader gets past its first checks.
    if (in.ConsumeBool() && h.defaultState.getSize() > 0)
    {
        block = h.defaultState;
        // Bytes are used in pairs, a position and a new value. A position byte of 200 gives 1400,
        // which in a state of 1000 bytes wraps to 400; an odd last byte writes 0. The cast to
        // unsigned char keeps bytes above 127 from becoming huge indices.
        for (std::size_t i = 0; i < bytes.size(); i += 2)
            static_cast<char*>(block.getData())[(std::size_t) (unsigned char) bytes[i] * 7 % block.getSize()] =
                i + 1 < bytes.size() ? bytes[i + 1] : 0;
    }
    orvane::hostcalls::BytesStream stream(block);
    h.component->setState(&stream);
}
} // namespace

// libFuzzer calls this once before the first input, so the load and any failure in it are kept
// apart from the inputs.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    host();
    return 0;
}

// Turns one input into at most 64 calls. The provider takes numbers from the end of the bytes and
// raw runs, such as those in loadState(), from the front, which matters when a seed is written by
// hand.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    auto& h = host();
    h.startAfresh();
    FuzzedDataProvider in(bytes, size);
    // A call that starts on the last bytes still completes, with the lower end of each range for
    // what is missing.
    for (int call = 0; call < 64 && in.remaining_bytes() > 0; ++call)
    {
        // Values 7 to 9 fall to the default, so process() gets three values in ten and the other
        // calls one each.
        switch (in.ConsumeIntegralInRange(0, 9))
        {
            case 0: setUpProcessing(h, in); break;
            case 1: arrangeBuses(h, in); break;
            case 2: h.component->setActive(in.ConsumeBool()); break;
            case 3: h.audio->setProcessing(in.ConsumeBool()); break;
            case 4:
                h.component->activateBus(in.ConsumeBool() ? Vst::kAudio : Vst::kEvent,
                                         in.ConsumeBool() ? Vst::kInput : Vst::kOutput,
                                         in.ConsumeIntegralInRange(-1, 2), in.ConsumeBool());
                break;
            case 5: loadState(h, in); break;
            case 6:
            {
                // The saved bytes are dropped; the point is to save from whatever condition the
                // earlier calls left.
                orvane::hostcalls::BytesStream saved;
                h.component->getState(&saved);
                break;
            }
            default: process(h, in); break;
        }
    }
    return 0;
}
