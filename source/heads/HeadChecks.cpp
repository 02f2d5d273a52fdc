/*
 * Tests a measured head in three stages and returns the first fault found as a sentence for the
 * listener, or an empty string. The stages build on one another: the shape check settles the
 * counts and array sizes, the value check then walks every response, delay and direction, and the
 * coverage check last compares the directions with the virtual speakers. The design relies on all
 * three having passed before it indexes, analyses or blends anything.
 */
#include "HeadChecks.h"

#include "HrtfResponses.h"
#include "VirtualSpeakers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orvane::heads
{
namespace
{
std::string number(double value, const char* format)
{
    // A huge value printed with %.0f can run to hundreds of digits; snprintf cuts it to 63
    // characters and still ends the string.
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string shapeFault(const MeasuredHead& h)
{
    if (h.receivers != 2)
        return h.name + " has " + std::to_string(h.receivers) + " receivers; a head has exactly two, one per ear.";
    if (h.emitters != 1)
        return h.name + " has " + std::to_string(h.emitters) + " emitters; a set of a head's responses has one.";
    if (h.dataType != "FIR")
        return h.name + " holds " + (h.dataType.empty() ? std::string("untyped") : h.dataType)
               + " data, not impulse responses (FIR).";
    // NaN compares false with both limits, so it needs the separate isfinite test to be caught.
    if (! std::isfinite(h.sampleRate) || h.sampleRate < lowestSampleRate || h.sampleRate > highestSampleRate)
        return h.name + "'s sample rate, " + number(h.sampleRate, "%.0f")
               + " Hz, is outside the 8 kHz to 384 kHz a head can be measured at.";
    if (h.length <= 0)
        return h.name + "'s responses are empty.";
    if (h.length > longestMeasuredLength)
        return h.name + "'s responses are " + std::to_string(h.length) + " samples long; a head's are at most "
               + std::to_string(longestMeasuredLength) + ".";
    const auto count = static_cast<std::size_t>(h.directionCount());
    if (count == 0)
        return h.name + " holds no measurements.";
    if (count > static_cast<std::size_t>(mostDirections))
        return h.name + " has " + std::to_string(count) + " measured directions; at most "
               + std::to_string(mostDirections) + " can be loaded.";
    // Each direction has two ears: 100 directions of 256 taps need 51200 taps and 200 delays.
    // valueFault reads the taps through bare pointers, so this has to hold before it runs.
    if (h.responses.size() != count * 2 * static_cast<std::size_t>(h.length) || h.delays.size() != count * 2)
        return h.name + " is damaged: it holds fewer samples than its measurements need.";
    return {};
}

const char* earName(int ear)
{
    return ear == leftEar ? "left" : "right";
}

// A file's delay is how long to wait before a response: never negative, and
// no longer than a head's own responses can start apart.
std::string delayFault(const MeasuredHead& h, int direction, int ear)
{
    const double delay = h.delay(direction, ear);
    const std::string where = std::string(" in the ") + earName(ear) + " ear of measurement " + std::to_string(direction + 1);
    if (delay < 0.0)
        return h.name + " has a negative delay (" + number(delay, "%g") + " samples)" + where + ".";
    // The limit is a time, so its count of samples grows with the file's rate. The message rounds
    // it down so that it does not quote a count above the limit applied here.
    const double latest = longestHeadDelaySeconds * h.sampleRate;
    if (delay > latest)
        return h.name + " has a delay of " + number(delay, "%g") + " samples (" + number(delay / h.sampleRate * 1e3, "%.3g")
               + " ms)" + where + "; a head's are at most " + number(longestHeadDelaySeconds * 1e3, "%g") + " ms ("
               + number(std::floor(latest), "%.0f") + " samples).";
    return {};
}

// Measurements are checked in file order and the first fault ends the walk. The messages count
// measurements from 1, while d counts from 0.
std::string valueFault(const MeasuredHead& h)
{
    for (int d = 0; d < h.directionCount(); ++d)
    {
        const auto& dir = h.directions[static_cast<std::size_t>(d)];
        // Finiteness comes first because the later comparisons are false for NaN: a NaN delay
        // would count as neither negative nor too long, and a NaN elevation would pass the 90
        // degree test.
        bool finite = std::isfinite(dir.azimuth) && std::isfinite(dir.elevation);
        for (int ear : { leftEar, rightEar })
        {
            const float* taps = h.response(d, ear);
            for (int i = 0; i < h.length && finite; ++i)
                finite = std::isfinite(taps[i]);
            finite = finite && std::isfinite(h.delay(d, ear));
        }
        if (! finite)
            return h.name + " has values that are not numbers (NaN or infinite) in measurement " + std::to_string(d + 1)
                   + ".";
        for (int ear : { leftEar, rightEar })
        {
            const float* taps = h.response(d, ear);
            // Only a response with every tap at zero counts as silent; a single nonzero tap,
            // however small, passes. One silent ear is enough to refuse the whole set.
            if (std::all_of(taps, taps + h.length, [](float v) { return v == 0.0f; }))
                return h.name + "'s measurement " + std::to_string(d + 1) + " is silent in the " + earName(ear)
                       + " ear.";
            if (auto fault = delayFault(h, d, ear); ! fault.empty())
                return fault;
        }
        if (std::abs(dir.elevation) > 90.0)
            return h.name + " has a direction above the zenith or below the nadir (elevation "
                   + number(dir.elevation, "%.0f") + "\u00b0) in measurement " + std::to_string(d + 1) + ".";
    }
    return {};
}

// Takes the closest measurement to each positional speaker and stops at the first speaker left
// without one in reach. A nearest angle of exactly 30 degrees still passes; 31 is refused.
std::string coverageFault(const MeasuredHead& h)
{
    for (int s = 0; s < virtualSpeakerCount; ++s)
    {
        const auto speaker = virtualSpeaker(s);
        if (! speaker.positional)
            continue;
        // No two directions lie more than 180 degrees apart, so this start is never below a real
        // angle.
        double nearest = 180.0;
        for (const auto& dir : h.directions)
            nearest = std::min(nearest, angleBetween(speaker.azimuth, speaker.elevation, dir.azimuth, dir.elevation));
        if (nearest > coverageLimitDegrees)
            return h.name + " has no measurement within " + number(coverageLimitDegrees, "%.0f") + "\u00b0 of the "
                   + speaker.name + " speaker (the nearest is " + number(nearest, "%.0f") + "\u00b0 away).";
    }
    return {};
}
} // namespace

std::string headFault(const MeasuredHead& head)
{
    // Each later stage runs only while no fault has been found, so valueFault never sees arrays of
    // the wrong size.
    auto fault = shapeFault(head);
    if (fault.empty())
        fault = valueFault(head);
    if (fault.empty())
        fault = coverageFault(head);
    return fault;
}

} // namespace orvane::heads
