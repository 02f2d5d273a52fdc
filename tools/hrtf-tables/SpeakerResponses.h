#pragma once

#include "MhrFile.h"
#include "ResponseAt.h"

#include <array>

namespace orvane::hrtftables
{

constexpr int virtualSpeakers = 12; // the 7.1.4 layout's channels

// Both ears' responses to each speaker of the 7.1.4 layout at its own
// direction, diffuse-field equalised, as long as the set's own responses.
// The LFE has none (all taps zero): it is not localised.
struct SpeakerSet
{
    double sampleRate = 0.0;
    int length = 0;
    std::array<std::array<EarResponse, 2>, virtualSpeakers> ears {};
};

// Throws std::runtime_error when the result contradicts what any head
// hears (a left speaker reaching the right ear first, an interaural delay far
// from the half to one millisecond of a human head at the side): the file was
// then read wrongly.
SpeakerSet designSpeakerSet(const MhrFile& set, const std::string& name);

} // namespace orvane::hrtftables
