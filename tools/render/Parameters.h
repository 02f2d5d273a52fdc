#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>
#include <vector>

// The hosted plug-in's parameters, reached by their string ids, and its
// settings as --state-in, --preset and --set give them.
namespace orvane::render
{

// Null when the plug-in has no parameter of that id.
juce::AudioProcessorParameter* findParameter(juce::AudioPluginInstance& plugin, const juce::String& id);

// The value as the plug-in writes it ("450 ms", "TAPS").
juce::String currentText(juce::AudioProcessorParameter& p);

// Whether the plug-in renders for headphones: Output "Headphones" acts on a
// stereo track only, and is idle on every other layout.
bool rendersForHeadphones(juce::AudioPluginInstance& plugin, const juce::String& layoutName);

// The number the text starts with, 0 for a text without one.
double currentPlain(juce::AudioProcessorParameter& p);

// Applies the preset (when not empty), then each PARAM=VALUE in order (a
// parameter by id or name, see ParameterTable.h), and returns the state the
// plug-in holds afterwards. Fails on an unknown parameter, preset or value.
juce::MemoryBlock applySettings(juce::AudioPluginInstance& plugin, const juce::String& preset,
                                const std::vector<std::pair<juce::String, juce::String>>& sets);

// A state written by --state-out; fails for any other file.
juce::MemoryBlock readStateFile(const juce::File& file);

} // namespace orvane::render
