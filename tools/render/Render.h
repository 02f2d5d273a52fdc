#pragma once

#include "Sources.h"
#include "WavLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

// Hosting the bundle as a DAW would and playing a source through it.
namespace orvane::render
{

// What every instance of a render is loaded and run with.
struct RenderSettings
{
    juce::File bundle;
    const WavLayout* layout = nullptr;
    double rate = 0.0;
    int block = 0;
    double tailSeconds = -1.0; // < 0: auto, until the output has stayed silent
};

// The bundle given, or the one built with this tool; fails when it is missing.
juce::File pluginBundle(const juce::String& path);

// A fresh instance on the settings' layout and rate, with `state` (when not
// null) loaded into it; not yet prepared to play.
std::unique_ptr<juce::AudioPluginInstance> loadConfigured(const RenderSettings& settings, const juce::MemoryBlock* state);

// Receives the output in buffer order and in time order.
using Sink = std::function<void(const juce::AudioBuffer<float>&, int start, int n)>;

// Runs the source and then the tail through a prepared plug-in and hands the
// output to `sink`, with a progress bar on a terminal when `showProgress`.
// Returns the samples handed.
juce::int64 render(juce::AudioPluginInstance& plugin, Source& source, const RenderSettings& settings, bool showProgress,
                   const Sink& sink);

// What a fresh instance with `state` makes of a single impulse.
void renderImpulse(const RenderSettings& settings, const juce::MemoryBlock& state, int signalChannel, const Sink& sink);

} // namespace orvane::render
