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

// The latest any response of a head may start, past its earliest: the ears
// of a head lie under a millisecond apart, and the responses of one field's
// directions start within about 1.5 ms of each other (the ears' spread, a
// field's 5 % in distance, the onset's estimate); beyond about 5 ms a click
// arriving late at one ear is heard as an echo of its own, not as where it
// came from.
constexpr double longestHeadDelaySeconds = 0.005;
// The longest response of a head the headphones take: twice what a head is
// designed to (256 taps), so the cost of resampling and rendering it stays
// bounded whatever set reaches them.
constexpr int longestHeadTaps = 512;

// Whether the headphones can render through a set: a rate a head can be
// measured at (8 kHz to 384 kHz), 1 to longestHeadTaps taps, and finite
// delays from 0 to longestHeadDelaySeconds at its rate.
bool isRenderable(const hrtf::SpeakerResponseSet& set);

// A compiled-in set's own responses at its rate (delays rounded to whole
// samples); at any other rate, those of the set of the same rate family
// (multiples of 11025 or of 8000 Hz, so 88.2 kHz comes from 44.1 kHz) or,
// failing that, of the nearest rate, resampled. Their timbre is equalised
// (TimbreEqualiser.h) once per process.
SpeakerResponses speakerResponsesAt(double sampleRate);
// The responses of one given set (a head loaded by the user) at the rate,
// its timbre equalised: its own at its rate, resampled at any other. A set
// that is not renderable gives the built-in head's responses instead.
SpeakerResponses speakerResponsesOf(const hrtf::SpeakerResponseSet& set, double sampleRate);
// A set's responses at the rate exactly as they are, their length rounded up
// to whole groups of 4 taps; a delay outside 0 to longestHeadDelaySeconds
// is taken as the nearest bound (a NaN as 0).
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
