#pragma once

// What the tests that play a host share: noise, the check that output stays
// finite and bounded, the instance's own VST3 audio processor, and blocks
// handed to it as a host hands them over.
#include "HostFixture.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <cmath>

namespace orvane::hosttest
{
// +60 dBFS: no output may go above it for inputs within 0 dBFS.
constexpr float loudestAllowed = 1000.0f;

inline void fillNoise(juce::AudioBuffer<float>& buffer, juce::Random& random)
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

inline Fault findFault(const juce::AudioBuffer<float>& buffer, int numSamples = -1)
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

inline ::testing::AssertionResult finiteAndBounded(const juce::AudioBuffer<float>& buffer, int numSamples = -1)
{
    const auto fault = findFault(buffer, numSamples);
    if (! fault.found)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "channel " << fault.channel << " sample " << fault.sample << " is "
                                         << fault.value;
}

// The instance's own VST3 audio processor, for the calls a careless host
// makes that the framework's hosting never does; the caller releases it.
inline Steinberg::Vst::IAudioProcessor* audioProcessorOf(juce::AudioPluginInstance& plugin)
{
    Steinberg::Vst::IAudioProcessor* audio = nullptr;
    if (auto* component = vst3Component(plugin))
        component->queryInterface(Steinberg::Vst::IAudioProcessor::iid, reinterpret_cast<void**>(&audio));
    return audio;
}

// A host's bus over its channel buffers.
inline Steinberg::Vst::AudioBusBuffers busOf(float** channels, int numChannels)
{
    Steinberg::Vst::AudioBusBuffers bus {};
    bus.numChannels = numChannels;
    bus.channelBuffers32 = channels;
    return bus;
}

// One block as a host hands it over: real time, 32-bit samples, one input
// bus and one output bus (the same bus when the host processes in place).
inline Steinberg::Vst::ProcessData oneBusBlock(Steinberg::Vst::AudioBusBuffers& in,
                                               Steinberg::Vst::AudioBusBuffers& out, int numSamples)
{
    Steinberg::Vst::ProcessData data;
    data.processMode = Steinberg::Vst::kRealtime;
    data.symbolicSampleSize = Steinberg::Vst::kSample32;
    data.numSamples = numSamples;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &in;
    data.outputs = &out;
    return data;
}
} // namespace orvane::hosttest
