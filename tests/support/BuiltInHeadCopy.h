#pragma once

// A loaded head in shape for the tests: the built-in set's responses under
// another name, optionally with its ears swapped (its right ear then hears
// what the built-in left ear does).

#include "HeadState.h"
#include "HrtfTables.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace orvane::testing
{

// The built-in set measured at `sampleRate` (the first one when none is).
inline std::shared_ptr<LoadedHead> builtInHeadCopy(const std::string& name, bool swapEars = false,
                                                   double sampleRate = 0.0)
{
    const hrtf::SpeakerResponseSet* set = &hrtf::measuredSets[0];
    for (int i = 0; i < hrtf::measuredSetCount; ++i)
        if (std::abs(hrtf::measuredSets[i].sampleRate - sampleRate) < 0.5)
            set = &hrtf::measuredSets[i];
    auto head = std::make_shared<LoadedHead>();
    head->name = name;
    head->sampleRate = set->sampleRate;
    head->length = set->length;
    const auto length = static_cast<std::size_t>(set->length);
    head->taps.resize(2 * hrtf::speakerCount * length);
    head->delays.resize(2 * hrtf::speakerCount);
    for (std::size_t response = 0; response < head->delays.size(); ++response)
    {
        const std::size_t from = swapEars ? response ^ 1u : response; // the same speaker, the other ear
        std::copy(set->taps + from * length, set->taps + (from + 1) * length,
                  head->taps.begin() + static_cast<std::ptrdiff_t>(response * length));
        head->delays[response] = set->delays[from];
    }
    return head;
}

} // namespace orvane::testing
