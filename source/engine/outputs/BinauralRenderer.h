#pragma once

// Headphone output: the twelve speaker feeds of a 7.1.4 layout, heard as a
// dummy head hears those speakers at their places. Each speaker's feed goes
// through its two head-related responses (each after its own delay: the
// interaural time difference) and the results are summed into left and
// right. The LFE feed reaches both ears alike, unfiltered, at lfeGain.

#include "BinauralKernels.h"
#include "HrtfResponses.h"
#include "Realtime.h"

#include <array>
#include <vector>

namespace orvane
{

class BinauralRenderer
{
public:
    static constexpr int speakerCount = hrtf::speakerCount;
    // The LFE as each ear hears it: the level a speaker straight ahead gives
    // each ear where the head casts no shadow, so the two together carry the
    // power fed in, as every other speaker's diffuse-field response does.
    static constexpr float lfeGain = 0.70710678f;

    // Works out the responses for this rate (resampling them when no set was
    // measured at it) and sizes every buffer for blocks of up to
    // maxBlockSize; clears the history. The built-in head's responses, or
    // those of `head` when one is given (only read here). Allocates: never
    // on the audio thread.
    void prepare(double sampleRate, int maxBlockSize, const hrtf::SpeakerResponseSet* head = nullptr);

    // Silence in every speaker's history, as just after prepare.
    void reset() noexcept ORVANE_NONBLOCKING;

    // speakers: the twelve feeds in the 7.1.4 layout's channel order (a null
    // pointer is a silent feed); left and right receive exactly numSamples
    // samples and may be any of the feeds' own buffers. Blocks longer than
    // the prepared size are taken in chunks. Does nothing before prepare.
    void process(const float* const* speakers, float* left, float* right, int numSamples) noexcept ORVANE_NONBLOCKING;

    bool isPrepared() const noexcept { return chunkSize > 0; }
    // Samples between the centre speaker's feed and its arrival at either
    // ear: the sound's way round the head, not a latency to report (the
    // earliest response, the left surround's left ear, starts at once).
    int centreDelaySamples() const noexcept;
    // Taps per response at the prepared rate: the stage's cost grows with it.
    int responseLength() const noexcept { return responses.length; }

private:
    const EarFilter& earFilter(int speaker, int ear) const noexcept
    {
        return responses.ears[static_cast<std::size_t>(speaker)][static_cast<std::size_t>(ear)];
    }
    float* history(int speaker) noexcept { return histories.data() + static_cast<std::size_t>(speaker) * historyStride; }
    void renderChunk(const float* const* speakers, int offset, float* left, float* right, int n) noexcept
        ORVANE_NONBLOCKING;
    void slideHistories() noexcept ORVANE_NONBLOCKING;
    static bool isSilent(const float* x, int n) noexcept ORVANE_NONBLOCKING;

    SpeakerResponses responses;
    const BinauralKernels* kernels = nullptr;
    int lfe = -1;
    // The filtered speakers (all but the LFE), in channel order.
    std::array<int, speakerCount> filtered {};
    int filteredCount = 0;
    // Per filtered speaker and ear, the taps in reverse time order, as the
    // kernel takes them.
    std::vector<float> reversedTaps;
    std::array<const float*, 2 * speakerCount> inputs {};
    std::array<const float*, speakerCount> taps {};
    // How many samples each speaker's feed has been silent for, up to now
    // (capped): a speaker silent for as far back as any output reaches adds
    // nothing, so it is left out of the chunk's filters.
    std::array<int, speakerCount> silentFor {};

    // Each speaker's history is a window sliding along a longer buffer: the
    // newest chunk is written at `written`, after at least `kept` earlier
    // samples (the most any output reaches back); only when the window
    // reaches the end are the kept samples moved back to the start, so most
    // chunks move nothing.
    int kept = 0;
    int chunkSize = 0;
    int room = 0;
    int written = 0;
    std::size_t historyStride = 0;
    std::vector<float> histories;
    std::vector<float> sumLeft, sumRight;
};

} // namespace orvane
