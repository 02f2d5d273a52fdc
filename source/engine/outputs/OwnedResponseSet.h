#pragma once

// A head's responses held by value, in the form of a compiled-in set: what a
// listener's own head is designed into, and what the headphones make of any
// head when they equalise its timbre.

#include "HrtfTables.h"

#include <cstddef>
#include <vector>

namespace orvane
{

struct OwnedResponseSet
{
    double sampleRate = 0.0;
    int length = 0;            // taps per response
    std::vector<float> taps;   // [speaker][ear][tap], the 7.1.4 channel order; the LFE's all zero
    std::vector<float> delays; // [speaker][ear], samples

    // The set as the engine reads a compiled-in one; valid while this lives
    // and is not changed.
    hrtf::SpeakerResponseSet view() const { return { sampleRate, length, taps.data(), delays.data() }; }
};

inline OwnedResponseSet ownedCopyOf(const hrtf::SpeakerResponseSet& set)
{
    const auto responses = static_cast<std::size_t>(hrtf::speakerCount * 2);
    const auto length = static_cast<std::size_t>(set.length > 0 ? set.length : 0);
    OwnedResponseSet copy;
    copy.sampleRate = set.sampleRate;
    copy.length = set.length;
    copy.taps.assign(set.taps, set.taps + responses * length);
    copy.delays.assign(set.delays, set.delays + responses);
    return copy;
}

} // namespace orvane
