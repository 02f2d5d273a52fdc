#pragma once

#include "Chunk.h"
#include "FeedbackVoices.h"
#include "Realtime.h"
#include "VoiceTargets.h"

namespace orvane
{

// The channels mode's voices: one per input channel, each fed only by its own
// channel and heard only on it.
class ChannelBank
{
public:
    void prepare(double sampleRate);
    void reset() noexcept { voices.clear(); }
    void updateTargets(const BlockContext& block) noexcept ORVANE_NONBLOCKING;
    void snapToTargets() noexcept ORVANE_NONBLOCKING { voices.snapToTargets(); }
    void handOverFromDopplerFree() noexcept ORVANE_NONBLOCKING { voices.handOverFromDopplerFree(); }
    void holdLoops() noexcept ORVANE_NONBLOCKING { voices.holdLoops(); }
    // Each channel's echo into its own wet row. The LFE's echo is never
    // heard (low-frequency effects are not meant to repeat), so its voice
    // stands still and its wet row is left as it is.
    void run(const ChunkIo& io, FeedbackScratch& scratch, int lfeChannel) noexcept ORVANE_NONBLOCKING;

private:
    FeedbackVoices<maxChannels> voices;
    GainMemo gainMemo[maxChannels];
};

} // namespace orvane
