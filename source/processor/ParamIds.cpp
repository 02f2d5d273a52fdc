/*
 * Generates the ids by joining a prefix, a one-based number and a field word, and hands out
 * pointers into a table of strings that does not change once built. Callers pass zero-based
 * indices.
 */
#include "ParamIds.h"

#include <array>
#include <string>

namespace ParamIds
{
namespace
{
// The order must follow the ChannelField enumerators, because the enum value is the index both
// here and in the registry. The tap words follow TapField in the same way.
constexpr const char* channelSuffixes[numChannelFields] { "Time", "Gain", "Feedback", "Division", "Timing", "Active" };
constexpr const char* tapSuffixes[numTapFields] { "On", "Routing", "Time", "Division", "Timing",
                                                  "Gain", "Feedback", "Azimuth", "Elevation", "Distance" };

struct Registry
{
    std::array<std::array<std::string, numChannelFields>, numChannels> channels;
    std::array<std::array<std::string, numTapFields>, numTaps> taps;

    Registry()
    {
        // Index 2 with Time gives "ch3Time". The two loops make 72 channel ids and 160 tap ids.
        for (int c = 0; c < numChannels; ++c)
            for (int f = 0; f < numChannelFields; ++f)
                channels[(size_t) c][(size_t) f] = "ch" + std::to_string(c + 1) + channelSuffixes[f];
        for (int t = 0; t < numTaps; ++t)
            for (int f = 0; f < numTapFields; ++f)
                taps[(size_t) t][(size_t) f] = "tap" + std::to_string(t + 1) + tapSuffixes[f];
    }
};

const Registry& registry()
{
    static const Registry instance; // thread-safe on first use, read-only afterwards
    return instance;
}
} // namespace

const char* channelId(int channelIndex, ChannelField field) noexcept
{
    if (channelIndex < 0 || channelIndex >= numChannels)
        return "";
    return registry().channels[(size_t) channelIndex][(size_t) field].c_str();
}

const char* tapId(int tapIndex, TapField field) noexcept
{
    if (tapIndex < 0 || tapIndex >= numTaps)
        return "";
    return registry().taps[(size_t) tapIndex][(size_t) field].c_str();
}

// Unlike the id lookups, these read the constant arrays directly and never build the registry.
const char* channelFieldSuffix(ChannelField field) noexcept { return channelSuffixes[(int) field]; }
const char* tapFieldSuffix(TapField field) noexcept { return tapSuffixes[(int) field]; }

} // namespace ParamIds
