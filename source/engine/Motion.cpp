/*
 * Turns a clock in seconds into azimuth and elevation offsets in degrees. They depend only on
 * time, speed, type and the phase passed in, so putting the clock back repeats the same movement.
 * prepare sets the rate that advance and setTimelinePosition divide by, so it comes first.
 */
#include "Motion.h"

#include "Angles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace orvane
{
namespace
{
constexpr double fallbackSampleRate = 48000.0;
constexpr double slowestSpeedHz = 0.002;
constexpr double fastestSpeedHz = 4.0;
constexpr double goldenRatioFraction = 0.6180339887;
constexpr int sineTableSize = 2048;

std::array<double, sineTableSize> buildSineTable() noexcept
{
    constexpr double twoPi = 6.28318530717958647692;
    std::array<double, sineTableSize> t {};
    for (int k = 0; k < sineTableSize; ++k)
        t[static_cast<std::size_t>(k)] = std::sin(twoPi * k / sineTableSize);
    return t;
}

// Built when the library loads, not on first use: a first use on the audio
// thread would take the guard of a function-local static and compute the
// whole table inside a block.
const std::array<double, sineTableSize> sineTable = buildSineTable();

double smoothstep(double f) noexcept
{
    return f * f * (3.0 - 2.0 * f);
}
} // namespace

void MotionState::prepare(double rate) noexcept
{
    // Zero, negative and NaN rates all fail this comparison, so the later divisions get a usable
    // rate.
    sampleRate = rate > 0.0 ? rate : fallbackSampleRate;
    time = 0.0;
}

void MotionState::setMotion(int motionType, double speedHz) noexcept
{
    type = motionType;
    speed = std::clamp(speedHz, slowestSpeedHz, fastestSpeedHz);
}

void MotionState::advance(int numSamples) noexcept
{
    time += static_cast<double>(numSamples) / sampleRate;
}

void MotionState::setTimelinePosition(long long samples) noexcept
{
    time = static_cast<double>(samples) / sampleRate;
}

double MotionState::azimuthOffset(double phase) const noexcept
{
    const double p = frac(phase);
    const double vt = speed * time;
    switch (type)
    {
        // At 0.25 Hz, 1 s and phase 0.5 the sum is 90 + 180 = 270 degrees, which wraps to -90;
        // counter-clockwise gives 90.
        case motionRotateCw: return wrap180(360.0 * vt + 360.0 * p);
        case motionRotateCcw: return -wrap180(360.0 * vt + 360.0 * p);
        case motionRandom: return 90.0 * valueNoise(p, 0);
        case motionFloat:
            // Stays within 34 degrees, the sum of the amplitudes. The three rates line up again
            // only after ten cycles of vt, 125 s at 0.08 Hz.
            return 20.0 * tableSine(vt + p) + 9.0 * tableSine(1.7 * vt + 2.3 * p) + 5.0 * tableSine(2.9 * vt + 0.37 * p);
        default: return 0.0;
    }
}

double MotionState::elevationOffset(double phase) const noexcept
{
    const double p = frac(phase);
    const double vt = speed * time;
    switch (type)
    {
        case motionRandom: return 30.0 * valueNoise(p, 1);
        case motionUpDown: return 45.0 * tableSine(vt + p);
        case motionFloat: return 12.0 * tableSine(1.3 * vt + 0.7 * p) + 5.0 * tableSine(2.3 * vt + 1.9 * p);
        default: return 0.0;
    }
}

double MotionState::valueNoise(double phase, int axis) const noexcept
{
    // For x = 1.25 the cell is 1 and f is 0.25, which smoothstep turns into about 0.156. The next
    // cell starts from this one's hi, so the path never jumps.
    const double x = 2.0 * speed * time;
    const double cell = std::floor(x);
    const double f = std::clamp(x - cell, 0.0, 1.0);
    const double lo = hashValue(cell, phase, axis);
    const double hi = hashValue(cell + 1.0, phase, axis);
    return lo + (hi - lo) * smoothstep(f);
}

double voicePhase(int index) noexcept
{
    return frac(index * goldenRatioFraction);
}

double tableSine(double cycles) noexcept
{
    const auto& table = sineTable;
    // A quarter cycle gives q = 512, the table's peak. The masks below need a power-of-two size
    // and send index 2048 to entry 0, so the last interval blends back into the first.
    const double q = frac(cycles) * sineTableSize;
    const int i = static_cast<int>(q);
    const double f = q - i;
    const double a = table[static_cast<std::size_t>(i & (sineTableSize - 1))];
    const double b = table[static_cast<std::size_t>((i + 1) & (sineTableSize - 1))];
    return a + (b - a) * f;
}

double hashValue(double cell, double phase, int axis) noexcept
{
    // All arithmetic wraps modulo 2^32, so every machine draws the same path.
    const auto cellBits = static_cast<std::uint32_t>(static_cast<int>(cell));
    const auto phaseBits = static_cast<std::uint32_t>(static_cast<int>(phase * 65536.0));
    const auto axisBits = static_cast<std::uint32_t>(axis);
    std::uint32_t h = (cellBits * 0x9E3779B1u) ^ (axisBits * 0x1EEFu) ^ (phaseBits * 0x9E37u) ^ 0xA53C9E11u;
    h |= 1u;
    h = h * 1664525u + 1013904223u;
    // Multiplying carries only towards higher bits; the shifts feed those back down.
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return 2.0 * static_cast<double>(h) * (1.0 / 4294967296.0) - 1.0;
}

} // namespace orvane
