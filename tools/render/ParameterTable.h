#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// The hosted plug-in's parameters as a user names them: by id or by name,
// with their ranges, units, choices and defaults, all learnt through the
// framework's hosting (the ids from the PARAM elements of the plug-in's own
// state, matched to the VST3 ids the framework makes of them).
namespace orvane::render
{

struct ParameterEntry
{
    juce::String id, name;
    juce::String unit;          // the parameter's label: "ms", "dB", "%", "" for a choice
    juce::AudioProcessorParameter* parameter = nullptr;
    bool numeric = false;       // else a choice or a switch
    bool whole = false;         // numeric, in whole steps
    bool silentLow = false;     // the low end reads "-inf" (a gain)
    double low = 0.0, high = 0.0;
    juce::String lowText, highText, defaultText; // with the unit
    juce::StringArray choices;

    juce::String rangeText() const; // "0 ms to 5000 ms", "CHANNELS, TAPS, PARTICLES"
};

// Every parameter of the plug-in that has an id, in the host's order.
std::vector<ParameterEntry> describeParameters(juce::AudioPluginInstance& plugin);

// By id, else by id in any case, else by name in any case ("dry / wet").
// Fails for a text that is none of them, naming those it could mean.
const ParameterEntry& findEntry(const std::vector<ParameterEntry>& entries, const juce::String& idOrName);

// The normalised value of a text such as "450", "450ms", "0.45 s", "-inf",
// "taps" or "On"; fails with a message that names the parameter and what it takes.
float normalisedValueOf(const ParameterEntry& entry, const juce::String& text);

// --list-parameters: a header, then a line per parameter in columns.
juce::String parameterListing(const std::vector<ParameterEntry>& entries);

} // namespace orvane::render
