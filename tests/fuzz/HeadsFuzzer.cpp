// Feeds arbitrary bytes to the loader of a listener's own head, as a
// damaged or hostile SOFA file would reach it (written to a file, as the
// loader reads files only): nothing may crash, hang or read outside the
// file; a refusal always says why, and a head that loads is one the
// renderer can run (whole groups of 8 taps up to the cap, finite taps,
// delays from 0 to a head's longest) and that the headphones, equalising and resampling it as
// they prepare, still render through finite responses.
#include "HrtfResponses.h"
#include "SofaBytes.h"
#include "VirtualSpeakers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{
bool runnable(const orvane::heads::DesignedHead& h)
{
    using namespace orvane::heads;
    const auto taps = static_cast<std::size_t>(virtualSpeakerCount * 2 * h.length);
    return h.length > 0 && h.length % 8 == 0 && h.length <= longestDesignedLength && h.taps.size() == taps
           && h.delays.size() == virtualSpeakerCount * 2 && std::all_of(h.taps.begin(), h.taps.end(), [](float v) { return std::isfinite(v); })
           && std::all_of(h.delays.begin(), h.delays.end(), [&h](float v) {
                  return v >= 0.0f && v <= orvane::longestHeadDelaySeconds * h.sampleRate;
              });
}

// The responses the headphones prepare from the head at a session rate other
// than most files' own, so the equalisation and the resampling both run.
bool preparedFinite(const orvane::heads::DesignedHead& h)
{
    const auto responses = orvane::speakerResponsesOf(h.view(), 48000.0);
    for (const auto& speaker : responses.ears)
        for (const auto& ear : speaker)
            if (! std::all_of(ear.taps.begin(), ear.taps.end(), [](float v) { return std::isfinite(v); }))
                return false;
    return true;
}
} // namespace

// libFuzzer's entry point, declared by no header of its own.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto load = orvane::heads::testing::loadSofaBytes(data, size, "fuzzed.sofa");
    if (load.ok ? ! runnable(load.head) || ! preparedFinite(load.head) : load.message.empty())
        std::abort();
    return 0;
}
