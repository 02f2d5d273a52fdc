// orvane-render: runs audio through the built VST3 bundle the way a DAW
// does (the framework's VST3 hosting) and writes a multichannel WAV, with an
// echogram and a top view on request. `orvane-render --help` lists the
// options.

#include "Failure.h"
#include "Heads.h"
#include "Options.h"
#include "Outputs.h"
#include "Parameters.h"
#include "Render.h"
#include "Sources.h"

#include <iostream>

using namespace orvane::render;

namespace
{
int run(const juce::StringArray& args)
{
    const auto options = parseArguments(args);
    if (options.help)
    {
        std::cout << usageText;
        return 0;
    }

    // Everything that can be checked before the plug-in loads.
    const auto files = checkOutputFiles(options);
    const auto input = openInput(options);
    juce::MemoryBlock stateIn;
    if (options.stateIn.isNotEmpty())
        stateIn = readStateFile(fileArgument(options.stateIn));

    // The plug-in, loaded and set up as a host would.
    const RenderSettings settings { pluginBundle(options.plugin), input.layout, input.rate, options.block, options.tail };
    const auto& layout = *input.layout;
    const double rate = input.rate;
    auto plugin = loadConfigured(settings, stateIn.isEmpty() ? nullptr : &stateIn);
    auto configured = applySettings(*plugin, options.preset, options.sets);
    juce::String headName;
    if (options.hrtf.isNotEmpty())
    {
        headName = applyHead(*plugin, options.hrtf);
        configured.reset();
        plugin->getStateInformation(configured);
    }
    if (files.stateOut != juce::File())
        writeFileAtomically(files.stateOut, configured.getData(), configured.getSize());

    plugin->prepareToPlay(rate, options.block);
    const auto presetName = currentText(*findParameter(*plugin, "preset"));
    const auto modeName = currentText(*findParameter(*plugin, "mode"));
    const juce::String listening =
        rendersForHeadphones(*plugin, layout.name)
            ? " | for headphones" + (headName.isNotEmpty() ? " (head: " + headName + ")" : juce::String())
            : "";

    // An impulse alone is its own impulse response; any other input needs a
    // second run for the echogram.
    const bool outputIsResponse = options.signal == "impulse" && options.length < 0.0;
    const bool wantEchogram = files.echogram != juce::File();
    ImpulseResponse response(layout);
    auto keepResponse = [&](const juce::AudioBuffer<float>& b, int start, int n) { response.append(b, start, n); };

    WavSink wav(files.wav, layout, rate, options.bits);
    render(*plugin, *input.source, settings, true, [&](const juce::AudioBuffer<float>& b, int start, int n) {
        wav.write(b, start, n);
        if (outputIsResponse && wantEchogram)
            keepResponse(b, start, n);
    });
    wav.commit();
    plugin->releaseResources();

    const auto title = layout.describe() + " | " + juce::String(rate, 0) + " Hz | " + modeName + " | " + presetName + listening;
    if (wantEchogram)
    {
        if (! outputIsResponse)
            renderImpulse(settings, configured, input.signalChannel, keepResponse);
        response.writeEchogram(rate, title, files.echogram);
    }
    if (files.topview != juce::File())
        writePicture(drawTopView(describeTopView(*plugin, layout, "top view | " + title)), files.topview);

    std::cout << layout.describe() << " | " << rate << " Hz | mode " << modeName << " | preset " << presetName << listening << " | "
              << input.source->describe() << " | " << juce::String((double) wav.count / rate, 2) << " s -> "
              << files.wav.getFullPathName() << " | " << wav.levels() << std::endl;
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));
    try
    {
        juce::ScopedJuceInitialiser_GUI framework;
        return run(args);
    }
    catch (const Failure& f)
    {
        std::cerr << "orvane-render: " << f.message << std::endl;
        return f.code;
    }
    catch (const std::exception& e)
    {
        std::cerr << "orvane-render: " << e.what() << std::endl;
        return hostError;
    }
}
