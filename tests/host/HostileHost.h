#pragma once

// What the hostile-host tests share: noise, the check that output stays
// finite and bounded, and the instance's own VST3 audio processor.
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
} // namespace orvane::hosttest
