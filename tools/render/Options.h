#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

// The command line of orvane-render: what it may say, how it is read, and
// the output files it names.
namespace orvane::render
{

extern const char* const usageText;

struct Options
{
    juce::String input, output, signal, signalChannel, layout, preset, stateIn, stateOut, echogram, topview, plugin,
        hrtf;
    double rate = 0.0, length = -1.0, freq = 440.0, tail = -1.0; // tail < 0: auto
    int block = 512, bits = 32;
    bool help = false, listParameters = false;
    std::vector<std::pair<juce::String, juce::String>> sets;
};

// Reads the arguments after the program name; fails on the first one that
// is unknown, lacks its value or holds a value out of range, and on options
// that contradict each other.
Options parseArguments(const juce::StringArray& args);

// The whole text, blanks around it aside, as a finite number.
bool parseNumber(const juce::String& text, double& value);

// A path as given, taken from the current folder.
juce::File fileArgument(const juce::String& path);

// The output files the options name, checked before anything is rendered;
// the pictures and the state are juce::File() when not asked for.
struct OutputFiles
{
    juce::File wav, echogram, topview, stateOut;
};

OutputFiles checkOutputFiles(const Options& options);

} // namespace orvane::render
