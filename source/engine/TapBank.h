#pragma once

#include "Chunk.h"
#include "ChunkSources.h"
#include "EngineDisplay.h"
#include "FeedbackVoices.h"
#include "Realtime.h"
#include "SpatialVoices.h"
#include "VoiceTargets.h"

namespace orvane
{

// The taps mode's voices: sixteen lines, each fed by a routing source,
// read at the tap's time and panned to the tap's direction.
class TapBank
{
public:
    void prepare(double sampleRate);
    void reset() noexcept { voices.clear(); }
    // The effective times and the air filters follow in every mode: the
    // display shows the times whatever plays.
    void updateTargets(const BlockContext& block) noexcept ORVANE_NONBLOCKING;
    void snapToTargets() noexcept ORVANE_NONBLOCKING;
    void handOverFromDopplerFree() noexcept ORVANE_NONBLOCKING { voices.handOverFromDopplerFree(); }
    void collectLiveChannels(int numActive) noexcept ORVANE_NONBLOCKING;
    void run(const ChunkIo& io, const RoutingSources& routing, ChunkSources& sources, FeedbackScratch& scratch) noexcept ORVANE_NONBLOCKING
        ORVANE_NONBLOCKING;
    // Only the playing mode's voices are current: a mode that does not play
    // keeps stale pans.
    void show(EngineDisplay& display, bool playing, const EngineSettings& settings) const noexcept ORVANE_NONBLOCKING;

private:
    FeedbackVoices<numTaps> voices;
    SpeakerGainRamps<numTaps> speakerGains;
    // The speakers each tap's ramp reaches (one bit per channel): gain, step
    // or target not zero. All others are 0, so the block's ramp work walks
    // these and the few a new direction adds.
    unsigned speakersReached[numTaps] {};
    PanCache pans[numTaps];
    LiveChannels live[numTaps];
    GainMemo gainMemo[numTaps];
    GainMemo distanceMemo[numTaps];
    int source[numTaps] {};
    double phases[numTaps] {};
    double timesMs[numTaps] {};
};

} // namespace orvane
