#include "Render.h"

#include "Failure.h"
#include "Interrupt.h"
#include "Options.h"

#include "HostSupport.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace orvane::render
{
namespace
{
constexpr double silenceDb = -90.0;
// Every delay line of the plug-in holds at most 5.1 s, so once the output has
// stayed silent this long after the input, nothing more can come out.
constexpr double silenceHoldSeconds = 5.2;
// Used for an automatic tail when the plug-in reports no tail length.
constexpr double defaultTailSeconds = 15.0;

struct Progress
{
    bool enabled = false;
    juce::int64 total = 1;
    std::chrono::steady_clock::time_point last {};
    bool onScreen = false;

    // A render that stops midway clears its bar, so its message starts a line.
    ~Progress()
    {
        if (onScreen)
            std::fprintf(stderr, "\r%60s\r", "");
    }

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
        std::string bar((size_t) filled, '#');
        bar.append((size_t) (width - filled), '.');
        std::fprintf(stderr, "\rrendering [%s] %3d%%", bar.c_str(), (int) (fraction * 100.0));
        onScreen = true;
        std::fflush(stderr);
    }
    void finish()
    {
        if (! enabled)
            return;
        last = {};
        update(total);
        std::fprintf(stderr, "\r%60s\r", "");
        onScreen = false;
    }
};

bool isTerminal(int fd) { return ::isatty(fd) == 1; }
} // namespace

juce::File pluginBundle(const juce::String& path)
{
    // A given path is taken from the current folder; an empty one falls back to the path built
    // into the program. The check is exists(), because a bundle may be a folder.
    const juce::File bundle = path.isNotEmpty() ? fileArgument(path) : juce::File(ORVANE_BUNDLE_PATH);
    if (! bundle.exists())
        fail("plug-in bundle '" + bundle.getFullPathName() + "' does not exist", hostError);
    return bundle;
}

std::unique_ptr<juce::AudioPluginInstance> loadConfigured(const RenderSettings& settings, const juce::MemoryBlock* state)
{
    juce::String error;
    auto plugin = orvane::host::loadBundle(settings.bundle, settings.rate, settings.block, error);
    if (plugin == nullptr)
        fail("cannot load the plug-in: " + error, hostError);
    // Offered as a host offers a track's channels: the same set on the main
    // input and output (for a field, the VST3 ACN arrangement of its order).
    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add(settings.layout->busChannelSet());
    buses.outputBuses.add(settings.layout->busChannelSet());
    if (! plugin->setBusesLayout(buses))
        fail("the plug-in refused layout " + settings.layout->name, hostError);
    plugin->setRateAndBufferSizeDetails(settings.rate, settings.block);
    if (state != nullptr)
        plugin->setStateInformation(state->getData(), (int) state->getSize());
    return plugin;
}

juce::int64 render(juce::AudioPluginInstance& plugin, Source& source, const RenderSettings& settings, bool showProgress,
                   const Sink& sink)
{
    const int numChannels = settings.layout->numChannels, blockSize = settings.block;
    const double sampleRate = settings.rate, tailSeconds = settings.tailSeconds;
    const bool autoTail = tailSeconds < 0.0;
    const double capSeconds = autoTail ? juce::jmax(plugin.getTailLengthSeconds(), 0.0) : tailSeconds;
    const juce::int64 inputLength = source.length();
    const juce::int64 end = inputLength + (juce::int64) std::llround((autoTail ? (capSeconds > 0.0 ? capSeconds : defaultTailSeconds) : capSeconds) * sampleRate);
    const auto holdSamples = (juce::int64) std::llround(silenceHoldSeconds * sampleRate);
    const float threshold = (float) juce::Decibels::decibelsToGain(silenceDb, -200.0);
    Progress progress;
    // A bar only where someone watches, and only for what may last a second.
    progress.enabled = showProgress && isTerminal(STDERR_FILENO) && (double) inputLength / sampleRate + capSeconds > 1.0;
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
        stopIfInterrupted();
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

void renderImpulse(const RenderSettings& settings, const juce::MemoryBlock& state, int signalChannel, const Sink& sink)
{
    // A fresh instance with the same state starts with no sound from an earlier render in its
    // delay lines, so the response holds the impulse alone.
    auto plugin = loadConfigured(settings, &state);
    plugin->prepareToPlay(settings.rate, settings.block);
    auto impulse = generatedSignal("impulse", -1.0, 0.0, settings.rate, *settings.layout, signalChannel);
    render(*plugin, *impulse, settings, false, sink);
    plugin->releaseResources();
}

} // namespace orvane::render
