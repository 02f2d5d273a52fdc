#pragma once

// The head-related responses headphone output renders the 7.1.4 speakers
// through: one set per sample rate measured, generated at build time from
// the HRTF files by tools/hrtf-tables (docs/headphones.md says which files
// and how they are equalised). Constant data, safe from any thread.

namespace orvane::hrtf
{

// The 7.1.4 layout's channels, in its channel order (Layouts.h).
constexpr int speakerCount = 12;

struct SpeakerResponseSet
{
    double sampleRate;
    int length; // taps per response
    // [speaker][ear][tap], ear 0 the left; the LFE's taps are all zero.
    const float* taps;
    // [speaker][ear]: samples to wait before each response, not yet rounded.
    const float* delays;
};

extern const SpeakerResponseSet measuredSets[];
extern const int measuredSetCount;

} // namespace orvane::hrtf
