#pragma once

#include "PendingFiles.h"
#include "Pictures.h"
#include "WavLayout.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

// What orvane-render leaves behind: the WAV, its level report, the echogram,
// the top view and the saved state, each written into its pending file.
namespace orvane::render
{

// Writes buffer-ordered blocks to a WAV in WAV order, keeping peak and RMS.
class WavSink
{
public:
    WavSink(const PendingFile& file, const WavLayout& layout, double sampleRate, int bits);

    void write(const juce::AudioBuffer<float>& buffer, int start, int n);
    // Completes the header; nothing may be written after it.
    void finish();

    // "L peak -6.0 rms -20.1, R peak ... dBFS", in WAV order.
    juce::String levels() const;

    juce::int64 count = 0;

private:
    PendingFile file;
    const WavLayout& layout;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    juce::AudioBuffer<float> scratch;
    std::vector<double> peak, sumSquares;
};

void writeData(const PendingFile& file, const void* data, size_t size);

// The impulse response, gathered block by block in buffer order, for the echogram.
class ImpulseResponse
{
public:
    explicit ImpulseResponse(const WavLayout& wavLayout) : layout(wavLayout) {}

    void append(const juce::AudioBuffer<float>& block, int start, int n);
    void writeEchogram(double sampleRate, const juce::String& title, const PendingFile& file) const;

private:
    const WavLayout& layout;
    juce::AudioBuffer<float> response;
    juce::int64 length = 0;
};

// Where the taps, the channels' echoes or the particle cloud sit, from the
// plug-in's current parameters.
TopView describeTopView(juce::AudioPluginInstance& plugin, const WavLayout& layout, const juce::String& title);

// writePng, failing with the exit code of an output that cannot be written.
void writePicture(const juce::Image& image, const PendingFile& file);

} // namespace orvane::render
