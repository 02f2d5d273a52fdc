#pragma once

// A head designed for the virtual 7.1.4 speakers, in the form of a
// compiled-in one, so the engine can render through either.

#include "HrtfTables.h"

#include <string>
#include <vector>

namespace orvane::heads
{

struct DesignedHead
{
    std::string name;
    double sampleRate = 0.0;
    int length = 0;           // taps per response, a multiple of 8 as the renderer's loops need
    std::vector<float> taps;  // [speaker][ear][tap], the 7.1.4 channel order; the LFE's all zero
    std::vector<float> delays; // [speaker][ear], samples; the earliest is 0
};

// A view of the head as the engine reads a compiled-in set; valid while the
// head lives and is not changed.
inline hrtf::SpeakerResponseSet responseSetOf(const DesignedHead& head)
{
    return { head.sampleRate, head.length, head.taps.data(), head.delays.data() };
}

} // namespace orvane::heads
