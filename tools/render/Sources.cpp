/*
 * Settles what is played into the plug-in: openInput picks the layout, the rate and the channel,
 * then wraps a file reader or a signal generator as a Source. Both sources work block by block,
 * filling a scratch buffer, spreading it with upmixToLayout and copying the result out, except
 * that a signal meant for one channel skips the upmix. They hold the layout by reference, so it
 * must outlive them.
 */
#include "Sources.h"

#include "Failure.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace orvane::render
{
namespace
{
class FileSource : public Source
{
public:
    FileSource(std::unique_ptr<juce::AudioFormatReader> r, const WavLayout& l, juce::String name)
        : reader(std::move(r)), layout(l), fileName(std::move(name))
    {
    }
    juce::int64 length() const override { return reader->lengthInSamples; }
    void read(juce::AudioBuffer<float>& dest, juce::int64 start, int n) override
    {
        raw.setSize((int) reader->numChannels, n, false, false, true);
        // setSize may reuse the old memory here, so without the clear the previous block's samples
        // could remain.
        raw.clear();
        reader->read(&raw, 0, n, start, true, true);
        // The returned flag can be ignored: chooseLayout lets through only files with 1, 2 or the
        // layout's own number of channels, the counts upmixToLayout accepts.
        upmixToLayout(raw, layout, upmixed);
        for (int c = 0; c < dest.getNumChannels(); ++c)
            dest.copyFrom(c, 0, upmixed, c, 0, n);
    }
    juce::String describe() const override { return fileName; }

private:
    std::unique_ptr<juce::AudioFormatReader> reader;
    const WavLayout& layout;
    juce::String fileName;
    juce::AudioBuffer<float> raw, upmixed;
};

// impulse: one sample of 1.0; clicks: a 1 ms click of 0.9 every 500 ms;
// noise: white noise of peak 0.5 (fixed seed); sine: peak 0.5 with 5 ms fades.
class SignalSource : public Source
{
public:
    SignalSource(juce::String kind, double seconds, double frequency, double sampleRate, const WavLayout& l,
                 int onlyChannel)
        : name(std::move(kind)), freq(frequency), rate(sampleRate), layout(l), channel(onlyChannel)
    {
        // A negative length means the default: one sample for the impulse, 2 s for the others,
        // which is 96000 samples at 48 kHz. A length of 0 still gives the impulse its one sample
        // but leaves the others empty.
        total = name == "impulse" ? (seconds < 0.0 ? 1 : juce::jmax((juce::int64) 1, (juce::int64) std::llround(seconds * rate)))
                                  : (juce::int64) std::llround((seconds < 0.0 ? 2.0 : seconds) * rate);
    }
    juce::int64 length() const override { return total; }
    void read(juce::AudioBuffer<float>& dest, juce::int64 start, int n) override
    {
        mono.setSize(1, n, false, false, true);
        for (int i = 0; i < n; ++i)
            mono.setSample(0, i, start + i < total ? sampleAt(start + i) : 0.0f);
        // A chosen channel gets the signal at full level, with the rest silent. The upmix would
        // instead put an impulse of 1.0 into the first two channels of a 5.1 layout at about 0.71
        // each.
        if (channel >= 0)
        {
            dest.clear();
            dest.copyFrom(channel, 0, mono, 0, 0, n);
            return;
        }
        upmixToLayout(mono, layout, upmixed);
        for (int c = 0; c < dest.getNumChannels(); ++c)
            dest.copyFrom(c, 0, upmixed, c, 0, n);
    }
    juce::String describe() const override { return name; }

private:
    float sampleAt(juce::int64 i)
    {
        if (name == "impulse")
            return i == 0 ? 1.0f : 0.0f;
        if (name == "clicks")
        {
            // At 48 kHz the period is 24000 samples and the click 48, so samples 0 to 47 and 24000
            // to 24047 are 0.9.
            const auto period = (juce::int64) std::llround(0.5 * rate);
            const auto clickLength = juce::jmax((juce::int64) 1, (juce::int64) std::llround(0.001 * rate));
            return i % period < clickLength ? 0.9f : 0.0f;
        }
        // Each call advances the generator, so the value depends on how many were drawn before,
        // not on i; reading a block twice gives different noise.
        if (name == "noise")
            return random.nextFloat() - 0.5f; // read in order, so the sequence is fixed
        // Any other kind ends up here as a sine. The fade follows the distance to the nearer end:
        // at 48 kHz it lasts 240 samples, so sample 120 of a long signal has half the gain, and
        // the first and last samples are zero.
        const double fade = juce::jmin(1.0, juce::jmin((double) i, (double) (total - 1 - i)) / (0.005 * rate));
        return (float) (0.5 * fade * std::sin(juce::MathConstants<double>::twoPi * freq * (double) i / rate));
    }

    juce::String name;
    double freq, rate;
    const WavLayout& layout;
    int channel;
    juce::int64 total = 0;
    juce::Random random { 20240501 };
    juce::AudioBuffer<float> mono, upmixed;
};

std::unique_ptr<juce::AudioFormatReader> openInputFile(const juce::String& path)
{
    const auto inFile = fileArgument(path);
    if (! inFile.existsAsFile())
        fail("input file '" + path + "' does not exist");
    if (! inFile.hasReadAccess())
        fail("input file '" + path + "' cannot be read");
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(inFile));
    if (reader == nullptr)
        fail("input file '" + path + "' is not a readable WAV or AIFF file");
    if (reader->lengthInSamples <= 0)
        fail("input file '" + path + "' holds no samples");
    return reader;
}

// The layout asked for; else the input file's, by its channel count; else stereo.
const WavLayout& chooseLayout(const juce::String& name, const juce::AudioFormatReader* reader)
{
    const WavLayout* layout = nullptr;
    if (name.isNotEmpty())
    {
        layout = wavLayoutNamed(name);
        if (layout == nullptr)
            fail("unknown layout '" + name + "' (" + wavLayoutNames() + ")");
    }
    else
        layout = reader != nullptr ? wavLayoutForChannels((int) reader->numChannels) : wavLayoutNamed("stereo");
    if (layout == nullptr)
        fail("input has " + juce::String(reader->numChannels) + " channels, which match no layout; give --layout");
    // One or two channels fit any layout because they are upmixed; a larger count must match
    // exactly, so a 6-channel file is refused for 7.1.
    if (reader != nullptr && (int) reader->numChannels != layout->numChannels && reader->numChannels > 2)
        fail("input has " + juce::String(reader->numChannels) + " channels; layout " + layout->name + " takes 1, 2 or "
             + juce::String(layout->numChannels));
    return *layout;
}

// The rate asked for; else the input file's; else 48 kHz. Nothing is resampled.
double chooseRate(double asked, const juce::AudioFormatReader* reader)
{
    double rate = asked > 0.0 ? asked : (reader != nullptr ? reader->sampleRate : 48000.0);
    // Without an asked rate the two are equal and this passes. The range check after it covers a
    // file's own rate too.
    if (reader != nullptr && std::abs(reader->sampleRate - rate) > 0.5)
        fail("input is at " + juce::String(reader->sampleRate) + " Hz but --rate is " + juce::String(rate)
             + " Hz (no resampling is done)");
    if (rate < 8000.0 || rate > 384000.0)
        fail("sample rate " + juce::String(rate) + " Hz is out of range (8000 to 384000)");
    return rate;
}
} // namespace

std::unique_ptr<Source> generatedSignal(const juce::String& kind, double seconds, double frequency, double sampleRate,
                                        const WavLayout& layout, int onlyChannel)
{
    return std::make_unique<SignalSource>(kind, seconds, frequency, sampleRate, layout, onlyChannel);
}

Input openInput(const Options& options)
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    if (options.input.isNotEmpty())
        reader = openInputFile(options.input);

    Input input;
    input.layout = &chooseLayout(options.layout, reader.get());
    input.rate = chooseRate(options.rate, reader.get());
    if (options.signalChannel.isNotEmpty())
    {
        // Names are tried before WAV numbers. In 7.1, "5" means the fifth WAV channel, which is
        // index 6 in the buffer.
        input.signalChannel = bufferChannelNamed(*input.layout, options.signalChannel);
        if (input.signalChannel < 0)
            fail("layout " + input.layout->name + " has no channel '" + options.signalChannel + "' (its channels: "
                 + channelNamesInWavOrder(*input.layout) + ", or a WAV channel number from 1 to "
                 + juce::String(input.layout->numChannels) + ")");
    }

    // The reader is handed over last, as the layout and rate choices above still need it.
    if (reader != nullptr)
        input.source = std::make_unique<FileSource>(std::move(reader), *input.layout, fileArgument(options.input).getFileName());
    else
        input.source = generatedSignal(options.signal, options.length, options.freq, input.rate, *input.layout,
                                       input.signalChannel);
    return input;
}

} // namespace orvane::render
