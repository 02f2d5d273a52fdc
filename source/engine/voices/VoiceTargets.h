#pragma once

// What every kind of voice needs to turn a settings snapshot into its targets
// once a block: the ranges the settings are held to, the conversions, and the
// block's context handed from the engine to its banks.
#include "DelayLine.h"
#include "EngineSettings.h"
#include "Motion.h"
#include "Panner.h"
#include "Realtime.h"

#include <cmath>
#include <limits>

namespace orvane
{

// The longest settable time; every line holds a little more, plus the
// interpolator's look-ahead.
constexpr double maxTimeMs = 5000.0;
constexpr double lineSeconds = 5.1;
// Above 95 % a loop with any gain in its filters would never die away.
constexpr double maxFeedback = 0.95;
constexpr double silenceDb = -99.0;

class AmbisonicOutput;

struct BlockContext
{
    const EngineSettings& settings;
    double sampleRate;
    // The motion where the stretch being aimed ends: the speakers reach the
    // voices' directions there, so that an aim lands on the path itself
    // however long the stretches are.
    MotionClock motion;
    const Panner& panner;
    int rampLength; // samples the speaker ramps take to reach these directions
    // The bank's voices play this block (or every target snaps). Otherwise
    // only what the display or the filters' memory needs is kept current:
    // voices that do not run never step their smoothers or ramps, so their
    // targets can wait for the block that uses them.
    bool voicesRun;
    // The first block after prepare: every voice starts at its targets.
    bool snap;
    // The settings moved since the last block, or the voices start afresh:
    // what follows from the settings alone (times, gains, feedback, air) is
    // worked out again. Otherwise it stands as the last block left it.
    bool settingsMoved;
    // The output channels the host gave this block; the panned voices list
    // only these as live.
    int numActive;
    // On an Ambisonics track, the output that encodes the voices at their
    // directions instead of panning them; null on speakers.
    const AmbisonicOutput* field = nullptr;
    // On headphones with the listener's head turned, the turn the panned
    // voices' directions take before they are panned onto the virtual
    // speakers (the inverse of the head's orientation); null otherwise.
    const DirectionTurn* headTurn = nullptr;
};

double decibelsToGain(double db) noexcept ORVANE_NONBLOCKING;

// NaN and values below 0 count as 0, like everything else below the range.
inline double clampUnit(double x) noexcept ORVANE_NONBLOCKING
{
    return x > 0.0 ? (x < 1.0 ? x : 1.0) : 0.0;
}

// A time in ms as set, or from the tempo when synced.
double nominalTimeMs(const EngineSettings& settings, double timeMs, int division, int timing) noexcept
    ORVANE_NONBLOCKING;

// Divided rather than multiplied by 0.001 (which has no exact binary form),
// so a time that is a whole number of samples lands on one exactly and its
// echo is not smeared by the interpolator.
inline double delaySamplesFor(double sampleRate, double timeMs, const DelayLine& line) noexcept ORVANE_NONBLOCKING
{
    return std::clamp(timeMs * sampleRate / 1000.0, 1.0, line.maxDelay());
}

// The last dB value converted and its result: gains are set every block but
// rarely change, and a pow per voice per block adds up.
struct GainMemo
{
    double input = std::numeric_limits<double>::quiet_NaN();
    double output = 0.0;

    template <typename Convert>
    double operator()(double x, Convert convert) noexcept ORVANE_NONBLOCKING
    {
        // Anything but the same number again is converted: the first input
        // meets the NaN it starts from, and a NaN input is never the same.
        if (std::islessgreater(x, input) || std::isunordered(x, input))
        {
            input = x;
            output = convert(x);
        }
        return output;
    }
};

} // namespace orvane
