#include "ChannelBank.h"

#include "WallSnap.h"

#include <algorithm>

namespace orvane
{
namespace
{
// Delay times glide slowly enough to sound like a tape change rather than a
// zipper; gains faster, so an echo switched off stops promptly without a click.
constexpr FeedbackVoices<maxChannels>::Times channelTimes { 0.040, 0.015, 0.025 };
} // namespace

void ChannelBank::prepare(double sampleRate)
{
    voices.prepare(sampleRate, channelTimes);
}

void ChannelBank::updateTargets(const BlockContext& block) noexcept
{
    if (! block.settingsMoved)
        return; // every target follows from the settings alone
    const EngineSettings& settings = block.settings;
    for (int c = 0; c < maxChannels; ++c)
    {
        const auto& ch = settings.channels[c];
        const double nominalMs = nominalTimeMs(settings, ch.time, ch.division, ch.timing);
        // Wall snap moves where the echo lands, not how much air it crossed:
        // the air amount stays with the time the user asked for.
        const double effectiveMs =
            settings.wallSnap ? std::clamp(wallSnapTime(nominalMs, settings.roomSize, 0.0), 0.0, maxTimeMs) : nominalMs;
        const double feedback = std::clamp(ch.feedback, 0.0, maxFeedback);

        // The air filters follow in every mode: disengaging one clears its
        // memory, which must not wait for the mode to come back.
        voices.configureAir(c, airAmountOf(nominalMs / maxTimeMs, feedback, settings.airAmount));
        if (! block.voicesRun)
            continue;
        voices.delay[c].target = delaySamplesFor(block.sampleRate, effectiveMs, voices.lines[c]);
        voices.gain[c].target = ch.active && ch.gain > silenceDb ? gainMemo[c](ch.gain, decibelsToGain) : 0.0;
        voices.feedback[c].target = feedback;
    }
}

void ChannelBank::run(const ChunkIo& io, FeedbackScratch& scratch, int lfeChannel) noexcept
{
    const float* inputs[maxChannels];
    for (int c = 0; c < maxChannels; ++c)
        inputs[c] = io.input[c];
    // Each channel's echo lands in its own wet row as it is read.
    const unsigned unheard = lfeChannel >= 0 ? 1u << lfeChannel : 0u;
    voices.run(inputs, io.numActive, io, scratch, io.wet, [](int, const float*) {}, unheard);
}

} // namespace orvane
