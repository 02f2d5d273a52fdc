/*
 * Compares, links and repairs settings snapshots. Comparison walks a snapshot recursively:
 * fieldsOf turns each struct into a tuple of references, and same and sameFields descend through
 * it until they reach single values. The other two functions rewrite the caller's snapshot in
 * place, and replaceNonFinite draws its replacements from a default-constructed one.
 */
#include "EngineSettings.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

namespace orvane
{
namespace
{
// Every field of a settings struct, in order. A structured binding must name
// each of a struct's fields, so a field added to the struct and not here is a
// compile error rather than a change the engine never hears of.
auto fieldsOf(const ChannelSettings& s) noexcept
{
    // Names bind by position, so they must follow the order of declaration. The compiler checks
    // only their number here: a name left out of the tie below would still build, and that field
    // would go uncompared.
    const auto& [time, gain, feedback, division, timing, active] = s;
    return std::tie(time, gain, feedback, division, timing, active);
}

auto fieldsOf(const TapSettings& s) noexcept
{
    const auto& [on, routing, time, division, timing, gain, feedback, azimuth, elevation, distance] = s;
    return std::tie(on, routing, time, division, timing, gain, feedback, azimuth, elevation, distance);
}

auto fieldsOf(const EngineSettings& s) noexcept
{
    // The tuple holds references, arrays included, so nothing is copied, but the settings must
    // outlive it.
    const auto& [mode, dopplerFree, wallSnap, roomSize, channels, linkAll, lfeBypass, taps, particleCount,
                 particlePattern, particleDistribution, particleTime, particleGain, particleFeedback,
                 particleAzimuth, particleElevation, particleTimeDiv, particleGainDiv, particlePanDiv,
                 particleDistance, motionType, motionSpeed, tempoSync, bpm, swing, dryWet, outputGain, kill,
                 bypass, airAmount, lowCut, highCut, headphones, duckThreshold, duckDepth, duckRecovery, freeze] = s;
    return std::tie(mode, dopplerFree, wallSnap, roomSize, channels, linkAll, lfeBypass, taps, particleCount,
                    particlePattern, particleDistribution, particleTime, particleGain, particleFeedback,
                    particleAzimuth, particleElevation, particleTimeDiv, particleGainDiv, particlePanDiv,
                    particleDistance, motionType, motionSpeed, tempoSync, bpm, swing, dryWet, outputGain, kill,
                    bypass, airAmount, lowCut, highCut, headphones, duckThreshold, duckDepth, duckRecovery,
                    freeze);
}

// same and sameFields call each other, so one has to be declared before both are defined.
template <typename... T, std::size_t... I>
bool sameFields(const std::tuple<T...>& a, const std::tuple<T...>& b, std::index_sequence<I...>) noexcept;

// A number or switch as its bytes (it has no padding); an array element by
// element; a struct field by field.
template <typename T>
bool same(const T& a, const T& b) noexcept
{
    if constexpr (std::is_scalar_v<T>)
    {
        // Reading through unsigned char is allowed for an object of any type. With == instead, an
        // unchanged NaN would count as a difference every time.
        const auto* x = reinterpret_cast<const unsigned char*>(&a);
        return std::equal(x, x + sizeof(T), reinterpret_cast<const unsigned char*>(&b));
    }
    else if constexpr (std::is_array_v<T>)
    {
        // Elements go back through same, so an array of taps is compared struct by struct and ends
        // at the first mismatch.
        for (std::size_t i = 0; i < std::extent_v<T>; ++i)
            if (! same(a[i], b[i]))
                return false;
        return true;
    }
    else
    {
        // A struct type without a fieldsOf overload fails to compile here.
        const auto x = fieldsOf(a);
        return sameFields(x, fieldsOf(b), std::make_index_sequence<std::tuple_size_v<decltype(x)>> {});
    }
}

template <typename... T, std::size_t... I>
bool sameFields(const std::tuple<T...>& a, const std::tuple<T...>& b, std::index_sequence<I...>) noexcept
{
    // The fold stops at the first field that differs.
    return (same(std::get<I>(a), std::get<I>(b)) && ...);
}
} // namespace

bool sameSettings(const EngineSettings& a, const EngineSettings& b) noexcept
{
    return same(a, b);
}

void applyLinkAll(EngineSettings& settings) noexcept
{
    if (! settings.linkAll)
        return;
    // The channels' own times are overwritten, so turning the link off brings them back only with
    // a fresh snapshot.
    for (int c = 1; c < maxChannels; ++c)
        settings.channels[c].time = settings.channels[0].time;
}

namespace
{
// The member initialisers in the header are the one source of fallback values, so changing a
// default there changes the repair too.
constexpr EngineSettings defaults {};

void keepFinite(double& value, double fallback) noexcept
{
    // Range is not checked: a finite time of 1e9 passes unchanged. The test needs a build that
    // honours NaN and infinity, as fast-math options may remove it.
    if (! std::isfinite(value))
        value = fallback;
}
} // namespace

// Unlike fieldsOf, this list has no compile-time check: a new floating-point field needs its own
// line here. Integers and switches cannot be non-finite and are left out.
void replaceNonFinite(EngineSettings& s) noexcept
{
    const EngineSettings& d = defaults;
    keepFinite(s.roomSize, d.roomSize);
    for (int c = 0; c < maxChannels; ++c)
    {
        auto& ch = s.channels[c];
        const auto& dch = d.channels[c];
        keepFinite(ch.time, dch.time);
        keepFinite(ch.gain, dch.gain);
        keepFinite(ch.feedback, dch.feedback);
    }
    // Taps that are off are repaired too, so switching one on later cannot bring in a NaN.
    for (int j = 0; j < numTaps; ++j)
    {
        auto& tap = s.taps[j];
        const auto& dtap = d.taps[j];
        keepFinite(tap.time, dtap.time);
        keepFinite(tap.gain, dtap.gain);
        keepFinite(tap.feedback, dtap.feedback);
        keepFinite(tap.azimuth, dtap.azimuth);
        keepFinite(tap.elevation, dtap.elevation);
        keepFinite(tap.distance, dtap.distance);
    }
    // Each value is judged alone: a NaN particleTime becomes 320 while a finite particleGain
    // beside it stays as set.
    keepFinite(s.particleTime, d.particleTime);
    keepFinite(s.particleGain, d.particleGain);
    keepFinite(s.particleFeedback, d.particleFeedback);
    keepFinite(s.particleAzimuth, d.particleAzimuth);
    keepFinite(s.particleElevation, d.particleElevation);
    keepFinite(s.particleTimeDiv, d.particleTimeDiv);
    keepFinite(s.particleGainDiv, d.particleGainDiv);
    keepFinite(s.particlePanDiv, d.particlePanDiv);
    keepFinite(s.particleDistance, d.particleDistance);
    keepFinite(s.motionSpeed, d.motionSpeed);
    // An infinite tempo becomes 120, but a finite 0 is kept.
    keepFinite(s.bpm, d.bpm);
    keepFinite(s.swing, d.swing);
    keepFinite(s.dryWet, d.dryWet);
    keepFinite(s.outputGain, d.outputGain);
    keepFinite(s.airAmount, d.airAmount);
    keepFinite(s.lowCut, d.lowCut);
    keepFinite(s.highCut, d.highCut);
    keepFinite(s.duckThreshold, d.duckThreshold);
    // The fallback depth is 0, so a broken value switches ducking off. The std::clamp in
    // Ducker::configure would let NaN through.
    keepFinite(s.duckDepth, d.duckDepth);
    keepFinite(s.duckRecovery, d.duckRecovery);
}

} // namespace orvane
