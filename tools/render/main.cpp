// orvane-render: runs audio through the built VST3 bundle the way a DAW
// does (the framework's VST3 hosting) and writes a multichannel WAV, with an
// echogram and a top view on request. `orvane-render --help` lists the
// options.

#include "HostSupport.h"
#include "Pictures.h"
#include "WavLayout.h"

#include <Layouts.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iostream>
#include <unistd.h>

using namespace orvane::render;

namespace
{
// A one-line error and the exit code it ends the program with.
struct Failure
{
    juce::String message;
    int code;
};
constexpr int badInput = 2;  // arguments, input files, values
constexpr int hostError = 1; // the plug-in or an output could not be loaded or written

[[noreturn]] void fail(const juce::String& message, int code = badInput) { throw Failure { message, code }; }

constexpr double silenceDb = -90.0;
// Every delay line of the plug-in holds at most 5.1 s, so once the output has
// stayed silent this long after the input, nothing more can come out.
constexpr double silenceHoldSeconds = 5.2;
constexpr double defaultTailSeconds = 15.0;

const char* const usageText = R"(usage: orvane-render [options] -o OUT.wav

Renders audio through the Zellwin Orvane Tavrine VST3 bundle and writes a WAV
with the layout's channels in WAV order and the standard WAV channel mask.

Input (a file, or a generated signal; default: an impulse)
  -i, --input FILE        WAV or AIFF file
  --signal NAME           impulse | clicks | noise | sine
  --length SEC            length of a generated signal (default 2; an impulse is one sample)
  --freq HZ               frequency of the sine (default 440)
  --signal-channel CH     feed a generated signal to one channel only: its name in
                          the layout (L, Lrs, Ltf, ...) or its WAV channel number
  Upmix: a mono source goes to L and R at -3 dB each (to M in the mono layout);
  a stereo source goes to L and R (averaged in mono); a source with the layout's
  channel count is read in WAV order; any other channel count is refused.

Plug-in
  --plugin PATH           the .vst3 bundle (default: the one built with this tool)
  --layout NAME           mono | stereo | 5.1 | 7.1 | 7.1.2 | 7.1.4 (default: from the
                          input's channel count; stereo for a generated signal)
  --rate HZ               sample rate, 8000..384000 (default: the input's, else 48000)
  --block N               block size, 1..16384 (default 512)
  --state-in FILE         load a state saved with --state-out
  --preset NAME           a factory preset, e.g. "Rotating Cathedral"
  --set ID=VALUE          a parameter by id, in plain units or by choice name
                          (repeatable): --set ch1Time=450 --set mode=TAPS
  --state-out FILE        save the plug-in's state after the settings above
  Applied in this order: --state-in, --preset, then each --set as given.

Output
  -o, --output FILE.wav   the result (the file appears only when complete)
  --bits 32|24            32-bit float (default) or 24-bit integer samples
  --tail SEC|auto         time rendered after the input ends. auto (default): until
                          the output has stayed below -90 dBFS for 5.2 s, at most the
                          plug-in's tail (15 s); the file ends after the last sample
                          above -90 dBFS
  --echogram FILE.png     the impulse response of every output channel
  --topview FILE.png      where the taps or the particle cloud sit
  -h, --help              this text

A progress bar is shown on a terminal for renders longer than a second. The
last line on standard output is a summary: layout, rate, mode, preset, and
peak and RMS per channel.
Exit codes: 0 done; 2 bad arguments, values or input; 1 the plug-in or an
output file could not be loaded or written.
)";

//==============================================================================
// Arguments

struct Options
{
    juce::String input, output, signal, signalChannel, layout, preset, stateIn, stateOut, echogram, topview, plugin;
    double rate = 0.0, length = -1.0, freq = 440.0, tail = -1.0; // tail < 0: auto
    int block = 512, bits = 32;
    bool help = false;
    std::vector<std::pair<juce::String, juce::String>> sets;
};

bool parseNumber(const juce::String& text, double& value)
{
    const auto s = text.trim();
    if (s.isEmpty())
        return false;
    char* end = nullptr;
    const auto utf8 = s.toStdString();
    value = std::strtod(utf8.c_str(), &end);
    return end != nullptr && *end == '\0' && std::isfinite(value);
}

double numberArgument(const juce::String& option, const juce::String& text, double low, double high)
{
    double v = 0.0;
    if (! parseNumber(text, v))
        fail(option + ": '" + text + "' is not a number");
    if (v < low || v > high)
        fail(option + ": " + text + " is out of range (" + juce::String(low) + " to " + juce::String(high) + ")");
    return v;
}

int integerArgument(const juce::String& option, const juce::String& text, int low, int high)
{
    const double v = numberArgument(option, text, low, high);
    if (v != std::floor(v))
        fail(option + ": '" + text + "' is not a whole number");
    return (int) v;
}

Options parseArguments(const juce::StringArray& args)
{
    Options o;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto arg = args[i];
        auto value = [&]() -> juce::String {
            if (i + 1 >= args.size())
                fail(arg + " needs a value");
            return args[++i];
        };
        if (arg == "-h" || arg == "--help")
        {
            o.help = true;
            return o;
        }
        else if (arg == "-i" || arg == "--input") o.input = value();
        else if (arg == "-o" || arg == "--output") o.output = value();
        else if (arg == "--signal") o.signal = value();
        else if (arg == "--length") o.length = numberArgument(arg, value(), 0.0, 3600.0);
        else if (arg == "--freq") o.freq = numberArgument(arg, value(), 1.0, 100000.0);
        else if (arg == "--signal-channel") o.signalChannel = value();
        else if (arg == "--plugin") o.plugin = value();
        else if (arg == "--layout") o.layout = value();
        else if (arg == "--rate") o.rate = numberArgument(arg, value(), 8000.0, 384000.0);
        else if (arg == "--block") o.block = integerArgument(arg, value(), 1, 16384);
        else if (arg == "--state-in") o.stateIn = value();
        else if (arg == "--state-out") o.stateOut = value();
        else if (arg == "--preset") o.preset = value();
        else if (arg == "--set")
        {
            const auto pair = value();
            if (! pair.containsChar('=') || pair.upToFirstOccurrenceOf("=", false, false).trim().isEmpty())
                fail("--set: '" + pair + "' is not ID=VALUE");
            o.sets.emplace_back(pair.upToFirstOccurrenceOf("=", false, false).trim(),
                                pair.fromFirstOccurrenceOf("=", false, false).trim());
        }
        else if (arg == "--bits")
        {
            o.bits = integerArgument(arg, value(), 0, 64);
            if (o.bits != 32 && o.bits != 24)
                fail("--bits: " + juce::String(o.bits) + " is not 32 or 24");
        }
        else if (arg == "--tail")
        {
            const auto t = value();
            o.tail = t.equalsIgnoreCase("auto") ? -1.0 : numberArgument(arg, t, 0.0, 600.0);
        }
        else if (arg == "--echogram") o.echogram = value();
        else if (arg == "--topview") o.topview = value();
        else
            fail("unknown option '" + arg + "' (see --help)");
    }
    if (o.output.isEmpty())
        fail("no output file: give -o OUT.wav (see --help)");
    if (o.input.isNotEmpty() && o.signal.isNotEmpty())
        fail("give either --input or --signal, not both");
    if (o.input.isEmpty() && o.signal.isEmpty())
        o.signal = "impulse";
    if (o.signal.isNotEmpty() && ! juce::StringArray { "impulse", "clicks", "noise", "sine" }.contains(o.signal))
        fail("unknown signal '" + o.signal + "' (impulse, clicks, noise, sine)");
    if (o.input.isNotEmpty() && o.signalChannel.isNotEmpty())
        fail("--signal-channel applies to generated signals only");
    return o;
}

juce::File fileArgument(const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile(path);
}

// An output's folder must exist and the name must end as expected, so that
// nothing is rendered for a file that cannot be written.
juce::File outputFile(const juce::String& path, const juce::String& extension, const juce::String& what)
{
    const auto file = fileArgument(path);
    if (! file.getFileExtension().equalsIgnoreCase(extension))
        fail(what + " '" + path + "' must end in " + extension);
    if (! file.getParentDirectory().isDirectory())
        fail(what + " '" + path + "': folder " + file.getParentDirectory().getFullPathName() + " does not exist");
    if (file.isDirectory())
        fail(what + " '" + path + "' is a folder");
    return file;
}

//==============================================================================
// The signal going in, already in the plug-in's buffer order.

class Source
{
public:
    virtual ~Source() = default;
    virtual juce::int64 length() const = 0;
    // Fills `n` samples of every channel of `dest`, from `start` on.
    virtual void read(juce::AudioBuffer<float>& dest, juce::int64 start, int n) = 0;
    virtual juce::String describe() const = 0;
};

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
        raw.clear();
        reader->read(&raw, 0, n, start, true, true);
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
        total = name == "impulse" ? (seconds < 0.0 ? 1 : juce::jmax((juce::int64) 1, (juce::int64) std::llround(seconds * rate)))
                                  : (juce::int64) std::llround((seconds < 0.0 ? 2.0 : seconds) * rate);
    }
    juce::int64 length() const override { return total; }
    void read(juce::AudioBuffer<float>& dest, juce::int64 start, int n) override
    {
        mono.setSize(1, n, false, false, true);
        for (int i = 0; i < n; ++i)
            mono.setSample(0, i, start + i < total ? sampleAt(start + i) : 0.0f);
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
            const auto period = (juce::int64) std::llround(0.5 * rate);
            const auto clickLength = juce::jmax((juce::int64) 1, (juce::int64) std::llround(0.001 * rate));
            return i % period < clickLength ? 0.9f : 0.0f;
        }
        if (name == "noise")
            return random.nextFloat() - 0.5f; // read in order, so the sequence is fixed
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

//==============================================================================
// The hosted plug-in's parameters, reached by their string ids.

// The VST3 client of the framework gives each parameter the hash of its
// string id as its VST3 id; the hosting side reports that number.
juce::AudioProcessorParameter* findParameter(juce::AudioPluginInstance& plugin, const juce::String& id)
{
    const auto vstId = juce::String(juce::VST3ClientExtensions::convertJuceParameterId(id, true));
    for (auto* p : plugin.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(p))
            if (hosted->getParameterID() == vstId)
                return p;
    return nullptr;
}

// "450 ms" -> 450; false for texts that do not start with a number followed by
// the end or a blank ("-inf", "1/4", "TAPS").
bool leadingNumber(const juce::String& text, double& value)
{
    const auto head = text.trim().upToFirstOccurrenceOf(" ", false, false);
    return parseNumber(head, value);
}

juce::String currentText(juce::AudioProcessorParameter& p) { return p.getText(p.getValue(), 64); }

double currentPlain(juce::AudioProcessorParameter& p)
{
    double v = 0.0;
    return leadingNumber(currentText(p), v) ? v : 0.0;
}

juce::StringArray choiceNames(juce::AudioProcessorParameter& p)
{
    juce::StringArray names;
    const int steps = p.getNumSteps();
    if (steps >= 2 && steps <= 64)
        for (int k = 0; k < steps; ++k)
            names.addIfNotAlreadyThere(p.getText((float) k / (float) (steps - 1), 64));
    return names;
}

void setParameter(juce::AudioPluginInstance& plugin, const juce::String& id, juce::String text)
{
    auto* p = findParameter(plugin, id);
    if (p == nullptr)
        fail("unknown parameter id '" + id + "'");

    const auto lowText = p->getText(0.0f, 64), highText = p->getText(1.0f, 64);
    if (lowText == "Off" && highText == "On")
    {
        if (text == "1" || text.equalsIgnoreCase("true")) text = "On";
        if (text == "0" || text.equalsIgnoreCase("false")) text = "Off";
    }
    double low = 0.0, high = 0.0, number = 0.0;
    const bool numericHigh = leadingNumber(highText, high);
    const bool numericLow = leadingNumber(lowText, low);
    const bool numericParameter = numericHigh && (numericLow || lowText == "-inf");

    if (numericParameter)
    {
        if (! parseNumber(text, number))
            fail("invalid value '" + text + "' for " + id + ": expected a number from " + lowText + " to " + highText);
        const double slack = 1e-6 * juce::jmax(1.0, std::abs(high));
        if (number > high + slack || (numericLow && number < low - slack))
            fail("value " + text + " is out of range for " + id + " (" + lowText + " to " + highText + ")");
        p->setValueNotifyingHost(p->getValueForText(text));
        return;
    }

    // A choice or a switch, by its name in any case ("taps", "On").
    const auto names = choiceNames(*p);
    const int index = names.indexOf(text, true);
    if (index < 0)
        fail("invalid value '" + text + "' for " + id + ": expected one of " + names.joinIntoString(", "));
    p->setValueNotifyingHost(p->getValueForText(names[index]));
}

// Lets the plug-in's own timers run (its preset watcher ticks every 66 ms).
void pumpMessages(int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds); }

void applyPreset(juce::AudioPluginInstance& plugin, const juce::String& name)
{
    auto* preset = findParameter(plugin, "preset");
    if (preset == nullptr)
        fail("the plug-in has no 'preset' parameter", hostError);
    const auto names = choiceNames(*preset);
    const int index = names.indexOf(name, true);
    if (index < 0)
        fail("unknown preset '" + name + "' (presets: " + names.joinIntoString(", ") + ")");
    const auto exact = names[index];

    // The watcher applies a preset when the selection changes. Select
    // "Custom" first, so that a preset already selected is applied afresh.
    const float step = 1.0f / (float) (names.size() - 1);
    pumpMessages(150);
    preset->setValueNotifyingHost((float) (names.size() - 1) * step);
    pumpMessages(200);
    preset->setValueNotifyingHost((float) index * step);
    // Wait for the watcher's writes to show in the state (they do not when the
    // parameters already hold the preset), then for one more tick.
    juce::MemoryBlock selected, now;
    plugin.getStateInformation(selected);
    for (int waited = 0; waited < 2000; waited += 50)
    {
        pumpMessages(50);
        plugin.getStateInformation(now);
        if (now != selected)
            break;
    }
    pumpMessages(150);
    // Had the watcher not applied it, the parameters would not match the
    // preset and the watcher would have fallen back to "Custom".
    if (exact != "Custom" && currentText(*preset) != exact)
        fail("the plug-in did not apply preset '" + exact + "'", hostError);
}

juce::MemoryBlock readStateFile(const juce::File& file)
{
    if (! file.existsAsFile())
        fail("state file '" + file.getFullPathName() + "' does not exist");
    juce::MemoryBlock block;
    if (! file.loadFileAsData(block))
        fail("cannot read state file '" + file.getFullPathName() + "'");
    const auto xml = juce::AudioProcessor::getXmlFromBinary(block.getData(), (int) block.getSize());
    if (xml == nullptr || ! xml->hasTagName("VST3PluginState") || xml->getChildByName("IComponent") == nullptr)
        fail("'" + file.getFullPathName() + "' is not a state saved by orvane-render --state-out");
    return block;
}

// Writes through a sibling temporary file, renamed into place when complete.
void writeFileAtomically(const juce::File& file, const void* data, size_t size)
{
    const auto temp = file.getSiblingFile(file.getFileName() + ".partial");
    if (! temp.replaceWithData(data, size) || ! temp.moveFileTo(file))
    {
        temp.deleteFile();
        fail("cannot write '" + file.getFullPathName() + "'", hostError);
    }
}

//==============================================================================
// Rendering

struct Progress
{
    bool enabled = false;
    juce::int64 total = 1;
    std::chrono::steady_clock::time_point last {};

    void update(juce::int64 done)
    {
        if (! enabled)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (now - last < std::chrono::milliseconds(100) && done < total)
            return;
        last = now;
        const double fraction = juce::jlimit(0.0, 1.0, (double) done / (double) total);
        const int width = 40, filled = (int) (fraction * width);
        std::string bar(filled, '#');
        bar.append(width - filled, '.');
        std::fprintf(stderr, "\rrendering [%s] %3d%%", bar.c_str(), (int) (fraction * 100.0));
        std::fflush(stderr);
    }
    void finish()
    {
        if (! enabled)
            return;
        last = {};
        update(total);
        std::fprintf(stderr, "\r%60s\r", "");
    }
};

// Runs the source and then the tail through the plug-in and hands the output,
// in buffer order and in time order, to `sink`. Returns the samples handed.
juce::int64 render(juce::AudioPluginInstance& plugin, Source& source, int numChannels, int blockSize,
                   double sampleRate, double tailSeconds, Progress& progress,
                   const std::function<void(const juce::AudioBuffer<float>&, int start, int n)>& sink)
{
    const bool autoTail = tailSeconds < 0.0;
    const double capSeconds = autoTail ? juce::jmax(plugin.getTailLengthSeconds(), 0.0) : tailSeconds;
    const juce::int64 inputLength = source.length();
    const juce::int64 end = inputLength + (juce::int64) std::llround((autoTail ? (capSeconds > 0.0 ? capSeconds : defaultTailSeconds) : capSeconds) * sampleRate);
    const auto holdSamples = (juce::int64) std::llround(silenceHoldSeconds * sampleRate);
    const float threshold = (float) juce::Decibels::decibelsToGain(silenceDb, -200.0);
    progress.total = juce::jmax((juce::int64) 1, end);

    juce::AudioBuffer<float> block(numChannels, blockSize);
    // The output held back after the last sample above the threshold: written
    // only if something loud follows it.
    juce::AudioBuffer<float> held(numChannels, (int) juce::jmin<juce::int64>(holdSamples + blockSize, end + blockSize));
    int heldCount = 0;
    juce::int64 written = 0;
    juce::MidiBuffer midi;

    for (juce::int64 pos = 0; pos < end;)
    {
        const int n = (int) juce::jmin<juce::int64>(blockSize, end - pos);
        block.setSize(numChannels, n, false, false, true);
        if (pos < inputLength)
        {
            const int fromInput = (int) juce::jmin<juce::int64>(n, inputLength - pos);
            juce::AudioBuffer<float> part(block.getArrayOfWritePointers(), numChannels, 0, fromInput);
            source.read(part, pos, fromInput);
            if (fromInput < n)
                block.clear(fromInput, n - fromInput);
        }
        else
            block.clear();
        midi.clear();
        plugin.processBlock(block, midi);

        // Within the input, and for a fixed tail, everything is kept. In the
        // automatic tail, keep up to the last sample above the threshold.
        int keepFrom = 0;
        if (autoTail)
        {
            const int inputPart = (int) juce::jlimit<juce::int64>(0, n, inputLength - pos);
            int lastLoud = inputPart - 1;
            for (int c = 0; c < numChannels; ++c)
            {
                const float* d = block.getReadPointer(c);
                for (int i = n - 1; i > lastLoud; --i)
                    if (std::abs(d[i]) > threshold)
                    {
                        lastLoud = i;
                        break;
                    }
            }
            if (lastLoud >= 0)
            {
                if (heldCount > 0)
                    sink(held, 0, heldCount);
                written += heldCount;
                heldCount = 0;
                sink(block, 0, lastLoud + 1);
                written += lastLoud + 1;
            }
            keepFrom = lastLoud + 1;
            for (int c = 0; c < numChannels; ++c)
                held.copyFrom(c, heldCount, block, c, keepFrom, n - keepFrom);
            heldCount += n - keepFrom;
            pos += n;
            progress.update(pos);
            if (pos >= inputLength && heldCount >= holdSamples)
                break;
            continue;
        }
        sink(block, 0, n);
        written += n;
        pos += n;
        progress.update(pos);
    }
    progress.finish();
    return written;
}

// Writes buffer-ordered blocks to a WAV in WAV order, keeping peak and RMS.
class WavSink
{
public:
    WavSink(const juce::File& target, const WavLayout& l, double sampleRate, int bits)
        : file(target), temp(target.getSiblingFile(target.getFileName() + ".partial")), layout(l),
          peak((size_t) l.numChannels, 0.0), sumSquares((size_t) l.numChannels, 0.0)
    {
        temp.deleteFile();
        auto stream = std::make_unique<juce::FileOutputStream>(temp);
        if (! stream->openedOk())
            fail("cannot write '" + target.getFullPathName() + "'", hostError);
        juce::WavAudioFormat wav;
        writer.reset(wav.createWriterFor(stream.get(), sampleRate, layout.writerChannelSet(), bits, {}, 0));
        if (writer == nullptr)
        {
            stream.reset();
            temp.deleteFile();
            fail("cannot write a " + juce::String(bits) + "-bit WAV at " + juce::String(sampleRate) + " Hz", hostError);
        }
        stream.release(); // the writer owns it now
    }
    ~WavSink()
    {
        writer.reset();
        if (! committed)
            temp.deleteFile();
    }

    void write(const juce::AudioBuffer<float>& buffer, int start, int n)
    {
        scratch.setSize(layout.numChannels, n, false, false, true);
        for (int w = 0; w < layout.numChannels; ++w)
        {
            const int b = layout.bufferIndexOfWavChannel[(size_t) w];
            scratch.copyFrom(w, 0, buffer, b, start, n);
            const float* d = scratch.getReadPointer(w);
            for (int i = 0; i < n; ++i)
            {
                peak[(size_t) w] = juce::jmax(peak[(size_t) w], (double) std::abs(d[i]));
                sumSquares[(size_t) w] += (double) d[i] * d[i];
            }
        }
        if (! writer->writeFromAudioSampleBuffer(scratch, 0, n))
            fail("cannot write '" + file.getFullPathName() + "'", hostError);
        count += n;
    }

    void commit()
    {
        writer.reset(); // finishes the header
        if (! temp.moveFileTo(file))
            fail("cannot write '" + file.getFullPathName() + "'", hostError);
        committed = true;
    }

    juce::String levels() const
    {
        juce::StringArray parts;
        auto db = [](double g) { return g > 0.0 ? juce::String(juce::Decibels::gainToDecibels(g, -200.0), 1) : juce::String("-inf"); };
        for (int w = 0; w < layout.numChannels; ++w)
        {
            const double rms = count > 0 ? std::sqrt(sumSquares[(size_t) w] / (double) count) : 0.0;
            parts.add(juce::String(orvane::channelName(layout.kind, layout.bufferIndexOfWavChannel[(size_t) w]))
                      + " peak " + db(peak[(size_t) w]) + " rms " + db(rms));
        }
        return parts.joinIntoString(", ") + " dBFS";
    }

    juce::int64 count = 0;

private:
    juce::File file, temp;
    const WavLayout& layout;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    juce::AudioBuffer<float> scratch;
    std::vector<double> peak, sumSquares;
    bool committed = false;
};

//==============================================================================
// Pictures

TopView describeTopView(juce::AudioPluginInstance& plugin, const WavLayout& layout, const juce::String& title)
{
    TopView view;
    view.title = title;
    for (int b = 0; b < layout.numChannels; ++b)
    {
        const auto s = orvane::speakerPosition(layout.kind, b);
        view.speakers.push_back({ orvane::channelName(layout.kind, b), s.azimuth, s.elevation, s.positional });
    }
    auto text = [&](const juce::String& id) {
        auto* p = findParameter(plugin, id);
        return p != nullptr ? currentText(*p) : juce::String();
    };
    auto plain = [&](const juce::String& id) {
        auto* p = findParameter(plugin, id);
        return p != nullptr ? (float) currentPlain(*p) : 0.0f;
    };
    const auto mode = text("mode");
    const auto motion = text("motionType");
    const auto motionNote = motion == "Static" ? juce::String() : "; motion " + motion + ": positions at the start";
    if (mode == "TAPS")
    {
        for (int t = 1; t <= 16; ++t)
        {
            const auto prefix = "tap" + juce::String(t);
            if (text(prefix + "On") != "On")
                continue;
            // Radius: the tap's distance setting, 0 % near the listener, 100 % at the ring.
            view.echoes.push_back({ "T" + juce::String(t), plain(prefix + "Azimuth"), plain(prefix + "Elevation"),
                                    0.3f + 0.7f * plain(prefix + "Distance") / 100.0f, text(prefix + "Time") });
        }
        view.note = "taps at their azimuth; nearer the centre: higher elevation or smaller distance" + motionNote;
    }
    else if (mode == "PARTICLES")
    {
        view.cloud = true;
        view.cloudAzimuth = plain("particleAzimuth");
        view.cloudElevation = plain("particleElevation");
        view.cloudSpread = plain("particlePanDiv");
        view.note = text("particleCount") + " particles, pattern " + text("particlePattern")
                    + ": the cloud places them itself; shown are the field centre and the pan spread" + motionNote;
    }
    else
    {
        for (int b = 0; b < layout.numChannels; ++b)
        {
            const auto prefix = "ch" + juce::String(b + 1);
            if (text(prefix + "Active") != "On")
                continue;
            const auto s = orvane::speakerPosition(layout.kind, b);
            view.echoes.push_back({ "CH" + juce::String(b + 1), s.azimuth, s.elevation, s.positional ? 0.85f : 0.0f,
                                    text(prefix + "Time") });
        }
        view.note = "channels mode: every channel echoes in its own speaker";
    }
    return view;
}

bool isTerminal(int fd) { return ::isatty(fd) == 1; }

int run(const juce::StringArray& args)
{
    const auto options = parseArguments(args);
    if (options.help)
    {
        std::cout << usageText;
        return 0;
    }

    // Everything that can be checked before the plug-in loads.
    const auto outFile = outputFile(options.output, ".wav", "output");
    const auto echogramFile = options.echogram.isEmpty() ? juce::File() : outputFile(options.echogram, ".png", "echogram");
    const auto topviewFile = options.topview.isEmpty() ? juce::File() : outputFile(options.topview, ".png", "top view");
    juce::File stateOutFile;
    if (options.stateOut.isNotEmpty())
    {
        stateOutFile = fileArgument(options.stateOut);
        if (! stateOutFile.getParentDirectory().isDirectory())
            fail("state file '" + options.stateOut + "': folder does not exist");
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader;
    if (options.input.isNotEmpty())
    {
        const auto inFile = fileArgument(options.input);
        if (! inFile.existsAsFile())
            fail("input file '" + options.input + "' does not exist");
        if (! inFile.hasReadAccess())
            fail("input file '" + options.input + "' cannot be read");
        reader.reset(formats.createReaderFor(inFile));
        if (reader == nullptr)
            fail("input file '" + options.input + "' is not a readable WAV or AIFF file");
        if (reader->lengthInSamples <= 0)
            fail("input file '" + options.input + "' holds no samples");
    }

    const WavLayout* layout = nullptr;
    if (options.layout.isNotEmpty())
    {
        layout = wavLayoutNamed(options.layout);
        if (layout == nullptr)
            fail("unknown layout '" + options.layout + "' (" + wavLayoutNames() + ")");
    }
    else
        layout = reader != nullptr ? wavLayoutForChannels((int) reader->numChannels) : wavLayoutNamed("stereo");
    if (layout == nullptr)
        fail("input has " + juce::String(reader->numChannels) + " channels, which match no layout; give --layout");
    if (reader != nullptr && (int) reader->numChannels != layout->numChannels && reader->numChannels > 2)
        fail("input has " + juce::String(reader->numChannels) + " channels; layout " + layout->name + " takes 1, 2 or "
             + juce::String(layout->numChannels));

    double rate = options.rate > 0.0 ? options.rate : (reader != nullptr ? reader->sampleRate : 48000.0);
    if (reader != nullptr && std::abs(reader->sampleRate - rate) > 0.5)
        fail("input is at " + juce::String(reader->sampleRate) + " Hz but --rate is " + juce::String(rate)
             + " Hz (no resampling is done)");
    if (rate < 8000.0 || rate > 384000.0)
        fail("sample rate " + juce::String(rate) + " Hz is out of range (8000 to 384000)");

    int signalChannel = -1;
    if (options.signalChannel.isNotEmpty())
    {
        signalChannel = bufferChannelNamed(*layout, options.signalChannel);
        if (signalChannel < 0)
            fail("layout " + layout->name + " has no channel '" + options.signalChannel + "'");
    }

    std::unique_ptr<Source> source;
    if (reader != nullptr)
        source = std::make_unique<FileSource>(std::move(reader), *layout, fileArgument(options.input).getFileName());
    else
        source = std::make_unique<SignalSource>(options.signal, options.length, options.freq, rate, *layout, signalChannel);

    juce::MemoryBlock stateIn;
    if (options.stateIn.isNotEmpty())
        stateIn = readStateFile(fileArgument(options.stateIn));

    // The plug-in, loaded and set up as a host would.
    const juce::File bundle = options.plugin.isNotEmpty() ? fileArgument(options.plugin) : juce::File(ORVANE_BUNDLE_PATH);
    if (! bundle.exists())
        fail("plug-in bundle '" + bundle.getFullPathName() + "' does not exist", hostError);
    juce::String error;
    auto loadConfigured = [&](const juce::MemoryBlock* state) {
        auto plugin = orvane::host::loadBundle(bundle, rate, options.block, error);
        if (plugin == nullptr)
            fail("cannot load the plug-in: " + error, hostError);
        if (! orvane::host::setLayout(*plugin, layout->name))
            fail("the plug-in refused layout " + layout->name, hostError);
        plugin->setRateAndBufferSizeDetails(rate, options.block);
        if (state != nullptr)
            plugin->setStateInformation(state->getData(), (int) state->getSize());
        return plugin;
    };
    auto plugin = loadConfigured(stateIn.isEmpty() ? nullptr : &stateIn);
    if (findParameter(*plugin, "preset") == nullptr)
        fail("the plug-in does not expose the expected parameter ids", hostError);

    if (options.preset.isNotEmpty())
        applyPreset(*plugin, options.preset);
    for (const auto& [id, value] : options.sets)
        setParameter(*plugin, id, value);
    // Let the preset watcher settle: its first tick names "Custom" when the
    // parameters match no preset, and a --set may leave the preset.
    pumpMessages(150);

    juce::MemoryBlock configured;
    plugin->getStateInformation(configured);
    if (stateOutFile != juce::File())
        writeFileAtomically(stateOutFile, configured.getData(), configured.getSize());

    plugin->prepareToPlay(rate, options.block);
    const auto presetName = currentText(*findParameter(*plugin, "preset"));
    const auto modeName = currentText(*findParameter(*plugin, "mode"));

    Progress progress;
    const double maxSeconds = (double) source->length() / rate
                              + (options.tail < 0.0 ? juce::jmax(plugin->getTailLengthSeconds(), 0.0) : options.tail);
    progress.enabled = isTerminal(STDERR_FILENO) && maxSeconds > 1.0;

    const bool outputIsResponse = options.signal == "impulse" && options.length < 0.0;
    juce::AudioBuffer<float> response;
    juce::int64 responseLength = 0;
    auto keepResponse = [&](const juce::AudioBuffer<float>& b, int start, int n) {
        if (response.getNumSamples() < responseLength + n)
            response.setSize(layout->numChannels, (int) juce::jmax<juce::int64>(responseLength + n, 2 * response.getNumSamples()), true, true, true);
        for (int c = 0; c < layout->numChannels; ++c)
            response.copyFrom(c, (int) responseLength, b, c, start, n);
        responseLength += n;
    };

    {
        WavSink wav(outFile, *layout, rate, options.bits);
        const bool wantResponse = outputIsResponse && echogramFile != juce::File();
        render(*plugin, *source, layout->numChannels, options.block, rate, options.tail, progress,
               [&](const juce::AudioBuffer<float>& b, int start, int n) {
                   wav.write(b, start, n);
                   if (wantResponse)
                       keepResponse(b, start, n);
               });
        wav.commit();
        plugin->releaseResources();

        const auto title = layout->name + " | " + juce::String(rate, 0) + " Hz | " + modeName + " | " + presetName;
        if (echogramFile != juce::File())
        {
            if (! outputIsResponse)
            {
                // A fresh instance with the same settings hears a single impulse.
                auto second = loadConfigured(&configured);
                second->prepareToPlay(rate, options.block);
                SignalSource impulse("impulse", -1.0, 0.0, rate, *layout, signalChannel);
                Progress quiet;
                render(*second, impulse, layout->numChannels, options.block, rate, options.tail, quiet, keepResponse);
                second->releaseResources();
            }
            // Rows in WAV order, as a player lists the channels.
            juce::AudioBuffer<float> rows(layout->numChannels, (int) juce::jmax<juce::int64>(1, responseLength));
            rows.clear();
            juce::StringArray names;
            for (int w = 0; w < layout->numChannels; ++w)
            {
                const int b = layout->bufferIndexOfWavChannel[(size_t) w];
                names.add(orvane::channelName(layout->kind, b));
                if (responseLength > 0)
                    rows.copyFrom(w, 0, response, b, 0, (int) responseLength);
            }
            if (! writePng(drawEchogram(rows, rate, names, "impulse response | " + title), echogramFile, error))
                fail(error, hostError);
        }
        if (topviewFile != juce::File())
            if (! writePng(drawTopView(describeTopView(*plugin, *layout, "top view | " + title)), topviewFile, error))
                fail(error, hostError);

        std::cout << layout->name << " | " << rate << " Hz | mode " << modeName << " | preset " << presetName << " | "
                  << source->describe() << " | " << juce::String((double) wav.count / rate, 2) << " s -> "
                  << outFile.getFullPathName() << " | " << wav.levels() << std::endl;
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));
    try
    {
        juce::ScopedJuceInitialiser_GUI framework;
        return run(args);
    }
    catch (const Failure& f)
    {
        std::cerr << "orvane-render: " << f.message << std::endl;
        return f.code;
    }
    catch (const std::exception& e)
    {
        std::cerr << "orvane-render: " << e.what() << std::endl;
        return hostError;
    }
}
