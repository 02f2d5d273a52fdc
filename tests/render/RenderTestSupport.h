#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Running the real orvane-render program, and reading what it writes with a
// WAV parser of our own (so the channel mask is checked as a player reads it).

struct ToolRun
{
    int exitCode = -1;
    std::string out, err;
};

// Runs orvane-render with `args` in `workDir`; stdout and stderr are pipes,
// or both one pseudo-terminal when `onTerminal`.
ToolRun runTool(const std::vector<std::string>& args, const juce::File& workDir, bool onTerminal = false);

// Runs orvane-render with `args` in `workDir` and sends it `signal` once it
// is rendering: once a file of `workDir` whose name ends in `begunSuffix`
// holds more than a WAV header. exitCode is 128 + the signal when it ended
// by one.
ToolRun runToolInterrupted(const std::vector<std::string>& args, const juce::File& workDir, int signal,
                           const juce::String& begunSuffix);

struct WavFile
{
    bool ok = false;
    int formatTag = 0;   // 1 PCM, 3 IEEE float, 0xFFFE extensible
    int subFormat = 0;   // of an extensible file: 1 PCM, 3 IEEE float
    int channels = 0;
    int sampleRate = 0;
    int bits = 0;
    juce::uint32 channelMask = 0;
    std::vector<std::vector<float>> samples; // [channel][frame]

    size_t frames() const { return samples.empty() ? 0 : samples[0].size(); }
};

WavFile readWav(const juce::File& file);

// Writes `buffer` as a 32-bit float WAV (or AIFF) test input.
void writeInput(const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate, bool aiff = false);

// A fresh folder for one test, removed afterwards.
class RenderTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    ToolRun run(const std::vector<std::string>& args, bool onTerminal = false) { return runTool(args, dir, onTerminal); }
    ToolRun runInterrupted(const std::vector<std::string>& args, int signal, const juce::String& begunSuffix)
    {
        return runToolInterrupted(args, dir, signal, begunSuffix);
    }
    juce::File file(const juce::String& name) const { return dir.getChildFile(name); }
    // Names of the files in the folder, sorted.
    juce::StringArray listing() const;

    juce::File dir;
};

// Index of the largest magnitude from `from` on.
size_t peakIndex(const std::vector<float>& channel, size_t from);
float magnitude(const std::vector<float>& channel, size_t from, size_t to);
