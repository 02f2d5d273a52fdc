// Feeds arbitrary bytes to the plug-in's state loader, as a damaged project
// file or a confused host would, then saves and runs a block: nothing may
// crash, hang, read outside the block or leave a non-finite parameter.
#include "PluginProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{
struct Instance
{
    juce::ScopedJuceInitialiser_GUI juce;
    ZellwinOrvaneTavrineProcessor processor;
    juce::AudioBuffer<float> buffer { 2, 64 };
    juce::MidiBuffer midi;

    Instance() { processor.prepareToPlay(48000.0, 64); }
};

Instance& instance()
{
    static auto* shared = new Instance(); // one instance: loads pile up as in a long session
    return *shared;
}
} // namespace

// libFuzzer's entry point, declared by no header of its own.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto& in = instance();
    in.processor.setStateInformation(data, (int) size);

    juce::MemoryBlock saved;
    in.processor.getStateInformation(saved);

    for (auto* p : in.processor.getParameters())
        if (! std::isfinite(p->getValue()))
            std::abort();

    in.buffer.clear();
    in.buffer.setSample(0, 0, 1.0f);
    in.processor.processBlock(in.buffer, in.midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < in.buffer.getNumSamples(); ++i)
            if (! std::isfinite(in.buffer.getSample(ch, i)))
                std::abort();
    return 0;
}
