#pragma once

#include "VoiceOutput.h"

#include <algorithm>

namespace orvane
{

// A track's own speakers: the voices hear its channels and mix straight into
// its wet rows, taps and particles panned over the speakers.
class SpeakerOutput : public VoiceOutput
{
public:
    void prepare(double, LayoutKind hostLayout) override { layout = hostLayout; }
    LayoutKind voiceLayout() const noexcept ORVANE_NONBLOCKING override { return layout; }

    // Taps and particles add into the wet rows; each channel voice writes its own.
    VoiceRows startChunk(const TrackRows& track, const PlayingVoices& voices) noexcept ORVANE_NONBLOCKING override
    {
        if (voices.mode != 0)
            clearRows(track.wet, 0, track.numChannels, track.n);
        return { track.input, track.wet, track.numChannels };
    }
    void finishChunk(const TrackRows&, const PlayingVoices&) noexcept ORVANE_NONBLOCKING override {}

protected:
    static void clearRows(float (*rows)[chunkStorage], int from, int to, int n) noexcept ORVANE_NONBLOCKING
    {
        for (int c = from; c < to; ++c)
            std::fill(rows[c], rows[c] + n, 0.0f);
    }

private:
    LayoutKind layout = stereo;
};

} // namespace orvane
