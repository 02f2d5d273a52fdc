#pragma once

#include "Options.h"
#include "WavLayout.h"

#include <memory>

// The signal going into the plug-in: a file or a generated signal, already
// in the plug-in's buffer order.
namespace orvane::render
{

class Source
{
public:
    virtual ~Source() = default;
    virtual juce::int64 length() const = 0;
    // Fills `n` samples of every channel of `dest`, from `start` on.
    virtual void read(juce::AudioBuffer<float>& dest, juce::int64 start, int n) = 0;
    virtual juce::String describe() const = 0;
};

// A generated signal (impulse, clicks, noise, sine) of `seconds` (< 0: the
// kind's default) into every channel of the layout, upmixed as a mono file
// would be, or only into buffer channel `onlyChannel` when it is >= 0.
std::unique_ptr<Source> generatedSignal(const juce::String& kind, double seconds, double frequency, double sampleRate,
                                        const WavLayout& layout, int onlyChannel);

// What the options and the input file settle between them.
struct Input
{
    const WavLayout* layout = nullptr;
    double rate = 0.0;
    int signalChannel = -1; // see generatedSignal
    std::unique_ptr<Source> source;
};

// Opens the input file or sets up the generated signal, and chooses the
// layout and the rate; fails when they do not fit together.
Input openInput(const Options& options);

} // namespace orvane::render
