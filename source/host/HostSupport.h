#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Loading the built plug-in bundle the way a DAW does: through the VST3 or
// LV2 hosting of the framework, never by linking the processor class.
namespace orvane::host
{

// Loads the first plug-in of a .vst3 or .lv2 bundle. Must run on the
// message thread.
// Returns null and fills `error` when the bundle cannot be loaded.
std::unique_ptr<juce::AudioPluginInstance> loadBundle(const juce::File& bundle,
                                                      double sampleRate,
                                                      int blockSize,
                                                      juce::String& error);

// The plug-in's description, as a host's scan would list it.
bool describeBundle(const juce::File& bundle, juce::PluginDescription& description, juce::String& error);

// Applies a named layout ("mono", "stereo", "5.1", "7.1", "7.1.2", "7.1.4",
// or an Ambisonics field "ambix1" .. "ambix7") to the main buses; false when
// the layout is unknown or refused.
bool setLayout(juce::AudioPluginInstance& plugin, const juce::String& layoutName);

juce::AudioChannelSet channelSetNamed(const juce::String& layoutName);

// The LV2 plug-in for a named layout (as setLayout names them) and its
// bundle in a folder of LV2 bundles: "Zellwin Orvane Tavrine 7.1.4",
// "Zellwin Orvane Tavrine AmbiX 3rd order"; empty for an unknown layout.
juce::String lv2PluginName(const juce::String& layoutName);
juce::File lv2Bundle(const juce::File& folder, const juce::String& layoutName);

// Every layout by name, in the plug-in's order.
const juce::StringArray& layoutNames();

} // namespace orvane::host
