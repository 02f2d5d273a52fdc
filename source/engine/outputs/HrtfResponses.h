#pragma once

// The virtual speakers' head-related responses at the sample rate the
// renderer runs at, worked out when it prepares (this allocates).

#include "HrtfTables.h"

#include <array>
#include <vector>

namespace orvane
{

struct EarFilter
{
    std::vector<float> taps; // in time order, `length` of them
    int delay = 0;           // whole samples before the first tap
};

struct SpeakerResponses
{
    double sampleRate = 0.0;
    int length = 0;
    // [speaker][ear], ear 0 the left. Delays are shifted so the earliest of
    // any speaker's is 0: a constant delay would only postpone every echo.
    std::array<std::array<EarFilter, 2>, hrtf::speakerCount> ears {};
    int longestDelay = 0;
};

// A compiled-in set's own responses at its rate (delays rounded to whole
// samples); at any other rate, those of the set of the same rate family
// (multiples of 11025 or of 8000 Hz, so 88.2 kHz comes from 44.1 kHz) or,
// failing that, of the nearest rate, resampled. Their timbre is equalised
// (TimbreEqualiser.h) once per process.
SpeakerResponses speakerResponsesAt(double sampleRate);
// The responses of one given set (a head loaded by the user) at the rate,
// its timbre equalised: its own at its rate, resampled at any other.
SpeakerResponses speakerResponsesOf(const hrtf::SpeakerResponseSet& set, double sampleRate);
// A set's responses at the rate exactly as they are.
SpeakerResponses responsesAtRate(const hrtf::SpeakerResponseSet& set, double sampleRate);

// One response moved to another rate by band-limited interpolation: the
// response (with its fractional delay) is taken as a train of impulses at
// `fromRate`, low-passed below the lower of the two Nyquist frequencies and
// sampled at `toRate`, with the taps scaled so the frequency response keeps
// its level. The result holds the low-pass's whole ringing, ahead of the
// delayed first tap and after the last: resampledLength taps.
EarFilter resampleResponse(const float* taps, int length, double delay, double fromRate, double toRate);
int resampledLength(int length, double fromRate, double toRate);

} // namespace orvane
