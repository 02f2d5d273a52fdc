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
    void holdLoops() noexcept ORVANE_NONBLOCKING { voices.holdLoops(); }
    void run(const ChunkIo& io, const RoutingSources& routing, ChunkSources& sources, FeedbackScratch& scratch) noexcept
        ORVANE_NONBLOCKING;
    // Only the playing mode's voices are current: a mode that does not play
    // keeps stale pans.
    void show(EngineDisplay& display, bool playing, const EngineSettings& settings) const noexcept ORVANE_NONBLOCKING;
    // Every tap mixes, on or not (see run).
    FieldVoices fieldVoices() noexcept ORVANE_NONBLOCKING { return { everyTap, numTaps, panned.fieldRows() }; }

private:
    static constexpr unsigned char everyTap[numTaps] { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 };
    FeedbackVoices<numTaps> voices;
    PannedVoices<numTaps> panned;
    GainMemo gainMemo[numTaps];
    GainMemo distanceMemo[numTaps];
    int source[numTaps] {};
    double timesMs[numTaps] {};
};

} // namespace orvane
