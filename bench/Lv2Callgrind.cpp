// A fixed number of blocks through a built bundle, hosted as a DAW hosts it,
// for instruction counts under valgrind's callgrind: the LV2 plug-in of a
// layout, or the VST3 bundle set to that layout, with hosted_bench's
// settings (particles: 100, Float, as bench/BenchCase.h; channels: the
// defaults). What each block costs in the format's own entry (the VST3
// client's process(), the LV2 client's run()), in processBlock and in the
// engine is then read with callgrind_annotate --inclusive=yes.
//
// Usage: lv2_callgrind vst3|lv2 channels|particles BLOCK BLOCKS [LAYOUT]
#include "HostSupport.h"
#include "HostedBenchCase.h"

#include <cstdio>
#include <cstdlib>

namespace
{
std::unique_ptr<juce::AudioPluginInstance> load(bool lv2, const juce::String& layout, int block, juce::String& error)
{
    if (lv2)
        return orvane::host::loadBundle(orvane::host::lv2Bundle(juce::File(ORVANE_LV2_DIR), layout), 48000.0, block,
                                        error);
    auto plugin = orvane::host::loadBundle(juce::File(ORVANE_BUNDLE_PATH), 48000.0, block, error);
    if (plugin != nullptr && ! orvane::host::setLayout(*plugin, layout))
    {
        error = "the VST3 bundle refused " + layout;
        plugin.reset();
    }
    return plugin;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 5)
    {
        std::fprintf(stderr, "usage: %s vst3|lv2 channels|particles BLOCK BLOCKS [LAYOUT]\n", argv[0]);
        return 2;
    }
    const bool lv2 = juce::String(argv[1]) == "lv2";
    const bool particles = juce::String(argv[2]) == "particles";
    const int block = std::atoi(argv[3]);
    const int blocks = std::atoi(argv[4]);
    const juce::String layout = argc > 5 ? argv[5] : "7.1.4";

    juce::ScopedJuceInitialiser_GUI juce;
    juce::String error;
    auto plugin = load(lv2, layout, block, error);
    if (plugin == nullptr)
    {
        std::fprintf(stderr, "%s\n", error.toRawUTF8());
        return 1;
    }
    if (particles)
        bench::setHostedParticles(*plugin);
    plugin->prepareToPlay(48000.0, block);

    const int channels = orvane::host::channelSetNamed(layout).size();
    juce::AudioBuffer<float> noise(channels, block), buffer(channels, block);
    juce::MidiBuffer midi;
    juce::Random random(5);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < block; ++i)
            noise.setSample(ch, i, random.nextFloat() - 0.5f);
    float kept = 0.0f;
    for (int b = 0; b < blocks; ++b)
    {
        // Fresh input every block: processing the last output again would
        // feed the echoes back without end (the host's copy is not counted).
        buffer.makeCopyOf(noise, true);
        plugin->processBlock(buffer, midi);
        kept += buffer.getSample(0, 0);
    }
    plugin->releaseResources();
    std::printf("%d blocks of %d (%s, %s, %s); sum of first samples %g\n", blocks, block, lv2 ? "LV2" : "VST3",
                particles ? "particles" : "channels", layout.toRawUTF8(), (double) kept);
    return 0;
}
