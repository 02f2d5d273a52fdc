#pragma once

// The built-in set's responses held as a head of one's own is, optionally
// with its ears swapped (its right ear then hears what the built-in left ear
// does).

#include "HrtfTables.h"
#include "OwnedResponseSet.h"

#include <cmath>
#include <utility>

namespace orvane::testing
{

// The built-in set measured at `sampleRate` (the first one when none is).
inline OwnedResponseSet builtInSetCopy(bool swapEars = false, double sampleRate = 0.0)
{
    const hrtf::SpeakerResponseSet* set = &hrtf::measuredSets[0];
    for (int i = 0; i < hrtf::measuredSetCount; ++i)
        if (std::abs(hrtf::measuredSets[i].sampleRate - sampleRate) < 0.5)
            set = &hrtf::measuredSets[i];
    auto copy = ownedCopyOf(*set);
    if (swapEars)
    {
        const auto length = static_cast<std::ptrdiff_t>(copy.length);
        for (std::size_t left = 0; left < copy.delays.size(); left += 2) // the same speaker's two ears
        {
            const auto leftTaps = copy.taps.begin() + static_cast<std::ptrdiff_t>(left) * length;
            std::swap_ranges(leftTaps, leftTaps + length, leftTaps + length);
            std::swap(copy.delays[left], copy.delays[left + 1]);
        }
    }
    return copy;
}

} // namespace orvane::testing
