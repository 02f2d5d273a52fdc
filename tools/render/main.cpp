// orvane-render: runs audio through the built VST3 bundle the way a DAW
// does (the framework's VST3 hosting) and writes a multichannel WAV, with an
// echogram and a top view on request. `orvane-render --help` lists the
// options.

#include "Failure.h"
#include "Heads.h"
#include "IdleSettings.h"
#include "Interrupt.h"
#include "Options.h"
#include "ParameterTable.h"
#include "Outputs.h"
#include "Parameters.h"
#include "PendingFiles.h"
#include "Render.h"
#include "Sources.h"

#include <iostream>

using namespace orvane::render;

namespace
{
// The defaults of a fresh instance, on a stereo track.
int listParameters(const Options& options)
{
    const RenderSettings settings { pluginBundle(options.plugin), wavLayoutNamed("stereo"), 48000.0, 512, 0.0 };
    auto plugin = loadConfigured(settings, nullptr);
    std::cout << parameterListing(describeParameters(*plugin)) << std::flush;
    return 0;
}

int run(const juce::StringArray& args)
{
    const auto options = parseArguments(args);
    if (options.help)
    {
        std::cout << usageText;
        return 0;
    }
    if (options.listParameters)
        return listParameters(options);

    // Everything that can be checked before the plug-in loads.
    const auto files = checkOutputFiles(options);
    const auto input = openInput(options);
    juce::MemoryBlock stateIn;
    if (options.stateIn.isNotEmpty())
        stateIn = readStateFile(fileArgument(options.stateIn));

    // Every output's temporary file, begun before anything is rendered.
    PendingFiles pending;
    const auto wavFile = pending.begin(files.wav);
    auto begunIfAsked = [&](const juce::File& f) { return f != juce::File() ? pending.begin(f) : PendingFile {}; };
    const auto echogramFile = begunIfAsked(files.echogram), topviewFile = begunIfAsked(files.topview),
               stateFile = begunIfAsked(files.stateOut);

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
        writeData(stateFile, configured.getData(), configured.getSize());
    warnAboutIdleSettings(*plugin, layout, options);
    stopIfInterrupted();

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

    WavSink wav(wavFile, layout, rate, options.bits);
    render(*plugin, *input.source, settings, true, [&](const juce::AudioBuffer<float>& b, int start, int n) {
        wav.write(b, start, n);
        if (outputIsResponse && wantEchogram)
            keepResponse(b, start, n);
    });
    wav.finish();
    plugin->releaseResources();

    const auto title = layout.describe() + " | " + juce::String(rate, 0) + " Hz | " + modeName + " | " + presetName + listening;
    if (wantEchogram)
    {
        if (! outputIsResponse)
            renderImpulse(settings, configured, input.signalChannel, keepResponse);
        response.writeEchogram(rate, title, echogramFile);
    }
    if (files.topview != juce::File())
        writePicture(drawTopView(describeTopView(*plugin, layout, "top view | " + title)), topviewFile);
    pending.commit();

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
    int code = 0;
    try
    {
        juce::ScopedJuceInitialiser_GUI framework;
        catchInterrupts();
        code = run(args);
    }
    catch (const Failure& f)
    {
        std::cerr << "orvane-render: " << f.message << std::endl;
        code = f.code;
    }
    catch (const std::exception& e)
    {
        std::cerr << "orvane-render: " << e.what() << std::endl;
        code = hostError;
    }
    // Whatever was begun is gone by now; the caller learns of the signal as
    // it would from any program the signal ended.
    if (interruptingSignal() != 0)
        endByInterruptingSignal();
    return code;
}
