/*
 * Keeps a running count of motion cycles and turns it, with a voice's phase, into azimuth and
 * elevation offsets in degrees. A block gives its timeline position first, then its motion and
 * speed, because a pending locate computes the cycle count from that speed; after that the clock
 * runs on and the block is finished. While the timeline continues where expected, cycles simply
 * accumulate, so a speed change bends the path without a jump. Random motion draws from an integer
 * hash and the other moving types from a sine table or the cycle fraction itself. The lane clocks
 * pack the same state for the vector step.
 */
#include "Motion.h"

#include "Angles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace orvane
{
namespace
{
constexpr double fallbackSampleRate = 48000.0;
constexpr double slowestSpeedHz = 0.002;
constexpr double fastestSpeedHz = 4.0;
constexpr double goldenRatioFraction = 0.6180339887;
// Must stay a power of two, since tableSine wraps its indices with a mask.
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

// The same table in single precision for the voices' vector step, with the
// first entry repeated at the end, so an interpolation never wraps.
std::array<float, sineTableSize + 1> buildLaneSineTable() noexcept
{
    std::array<float, sineTableSize + 1> t {};
    for (int k = 0; k <= sineTableSize; ++k)
        t[static_cast<std::size_t>(k)] = static_cast<float>(sineTable[static_cast<std::size_t>(k % sineTableSize)]);
    return t;
}

// Has to be defined after sineTable: within one source file such objects are initialised in order,
// and this one copies from the other.
const std::array<float, sineTableSize + 1> laneSines = buildLaneSineTable();

// The limits are tested before adding, because signed overflow is undefined.
long long saturatingAdd(long long a, int b) noexcept
{
    constexpr long long largest = std::numeric_limits<long long>::max();
    constexpr long long smallest = std::numeric_limits<long long>::min();
    if (b > 0 && a > largest - b)
        return largest;
    if (b < 0 && a < smallest - b)
        return smallest;
    return a + b;
}

double smoothstep(double f) noexcept
{
    return f * f * (3.0 - 2.0 * f);
}
} // namespace

void MotionState::prepare(double rate) noexcept
{
    // A NaN rate fails this comparison too and gets the fallback.
    sampleRate = rate > 0.0 ? rate : fallbackSampleRate;
    glideSamples = std::max(1, static_cast<int>(std::lround(jumpGlideSeconds * sampleRate)));
    reset();
}

// Type, speed and rate survive a reset. With anyBlockRun cleared, a locate made by setMotion
// before the first run starts no glide.
void MotionState::reset() noexcept
{
    time = 0.0;
    wholeCycles = 0;
    cycleFraction = 0.0;
    timelineFollowed = false;
    timelineGivenThisBlock = false;
    locatePending = false;
    glideLeft = 0;
    anyBlockRun = false;
}

void MotionState::setMotion(int motionType, double speedHz) noexcept
{
    type = motionType;
    speed = std::clamp(speedHz, slowestSpeedHz, fastestSpeedHz);
    // A locate takes the block's own speed.
    if (locatePending)
        locate();
}

void MotionState::advance(int numSamples) noexcept
{
    runOn(numSamples);
    finishBlock();
}

void MotionState::runOn(int numSamples) noexcept
{
    // Counted down before the locate below, so a glide started there keeps its full length.
    glideLeft = numSamples < glideLeft ? glideLeft - numSamples : 0;
    anyBlockRun = true;
    if (locatePending)
        locate();
    const double seconds = static_cast<double>(numSamples) / sampleRate;
    time += seconds;
    addCycles(speed * seconds);
    // The flag is cleared only in finishBlock, so a block run in several pieces moves the expected
    // position on by each of them.
    if (timelineGivenThisBlock)
        nextTimelineSample = saturatingAdd(nextTimelineSample, numSamples);
}

void MotionState::finishBlock() noexcept
{
    timelineFollowed = timelineGivenThisBlock;
    timelineGivenThisBlock = false;
}

void MotionState::followTimeline(long long samples) noexcept
{
    // After a block of 512 samples given at 1000, 1512 continues and any other position locates.
    // The first position after a block without a timeline locates even if it matches.
    if (! timelineFollowed || samples != nextTimelineSample)
    {
        locatePending = true;
        locateSample = samples;
    }
    nextTimelineSample = samples;
    timelineGivenThisBlock = true;
}

void MotionState::locate() noexcept
{
    setTimelinePosition(locateSample);
    if (anyBlockRun)
        glideLeft = glideSamples;
}

// Rebuilds the cycles from zero as speed times time, so the same position at the same speed gives
// the same place on the path, whatever ran before.
void MotionState::setTimelinePosition(long long samples) noexcept
{
    locatePending = false;
    time = static_cast<double>(samples) / sampleRate;
    wholeCycles = 0;
    cycleFraction = 0.0;
    addCycles(speed * time);
}

void MotionState::addCycles(double cycles) noexcept
{
    // Only a corrupt position or rate gets here with a non-finite count; the
    // field then stays where it is.
    if (! std::isfinite(cycles))
        return;
    const double sum = cycleFraction + cycles;
    // Floor keeps the fraction in 0..1 for negative positions too: -0.25 cycles becomes whole -1,
    // fraction 0.75.
    double whole = std::floor(sum);
    cycleFraction = sum - whole;
    // Rounding can leave a negative fraction's complement at exactly 1.
    if (cycleFraction >= 1.0)
    {
        cycleFraction = 0.0;
        whole += 1.0;
    }
    const auto span = static_cast<double>(cycleSpan);
    // Reduced while still a double, so the cast below is in range however large the count.
    double added = std::fmod(whole, span);
    if (added < 0.0)
        added += span;
    wholeCycles = (wholeCycles + static_cast<long long>(added)) % cycleSpan;
}

// Ten cycles suffice for the sines: their multiples have one decimal, so 1.7 times 10 is 17 whole
// turns and the wrap from 10 to 0 is seamless.
double MotionState::cyclesModTen() const noexcept
{
    return static_cast<double>(wholeCycles % 10) + cycleFraction;
}

double MotionState::azimuthOffset(double phase) const noexcept
{
    const double p = frac(phase);
    switch (type)
    {
        case motionRotateCw: return wrap180(360.0 * cycleFraction + 360.0 * p);
        case motionRotateCcw: return -wrap180(360.0 * cycleFraction + 360.0 * p);
        case motionRandom: return 90.0 * valueNoise(p, 0);
        case motionFloat:
        {
            const double vt = cyclesModTen();
            // The weights bound the swing to 20 + 9 + 5 = 34 degrees.
            return 20.0 * tableSine(vt + p) + 9.0 * tableSine(1.7 * vt + 2.3 * p) + 5.0 * tableSine(2.9 * vt + 0.37 * p);
        }
        default: return 0.0;
    }
}

double MotionState::elevationOffset(double phase) const noexcept
{
    const double p = frac(phase);
    const double vt = cyclesModTen();
    switch (type)
    {
        case motionRandom: return 30.0 * valueNoise(p, 1);
        case motionUpDown: return 45.0 * tableSine(vt + p);
        case motionFloat: return 12.0 * tableSine(1.3 * vt + 0.7 * p) + 5.0 * tableSine(2.3 * vt + 1.9 * p);
        default: return 0.0;
    }
}

MotionClock MotionState::laneClock() const noexcept
{
    MotionClock clock;
    clock.type = type;
    clock.cycleFraction = static_cast<float>(cycleFraction);
    const double v = cyclesModTen();
    // The first three drive the float azimuth, the last two its elevation, so the order matters to
    // whoever reads cycleTerms. Each product is reduced to its fraction before it becomes a float,
    // which saves precision.
    constexpr double multiples[5] { 1.0, 1.7, 2.9, 1.3, 2.3 };
    for (int i = 0; i < 5; ++i)
        clock.cycleTerms[i] = static_cast<float>(frac(multiples[i] * v));
    const auto noise = noiseStep();
    clock.noiseCell = noise.cell;
    clock.noiseBlend = static_cast<float>(noise.blend);
    clock.sineTable = laneSineTable();
    return clock;
}

// Works on a copy, so this clock stays put; a locate still pending is not applied.
MotionClock MotionState::laneClockAhead(int numSamples) const noexcept
{
    MotionState ahead = *this;
    ahead.addCycles(speed * static_cast<double>(numSamples) / sampleRate);
    return ahead.laneClock();
}

MotionState::NoiseStep MotionState::noiseStep() const noexcept
{
    // Two cells per cycle: the cell counts on from twice the whole cycles.
    const double x = 2.0 * cycleFraction;
    // With 3 whole cycles and fraction 0.75, x is 1.5, so the cell is 2 * 3 + 1 = 7 and the blend
    // is smoothstep(0.5) = 0.5.
    const double half = std::floor(x);
    const auto cell = static_cast<std::uint32_t>(2ULL * static_cast<unsigned long long>(wholeCycles)
                                                 + static_cast<unsigned long long>(half));
    return { cell, smoothstep(std::clamp(x - half, 0.0, 1.0)) };
}

// One cell's upper value is the next cell's lower one, so the noise is continuous across cells.
double MotionState::valueNoise(double phase, int axis) const noexcept
{
    const auto step = noiseStep();
    const double lo = hashCell(step.cell, phase, axis);
    const double hi = hashCell(step.cell + 1u, phase, axis);
    return lo + (hi - lo) * step.blend;
}

// Golden-ratio steps spread voices around the cycle for any voice count: 0, 0.618, 0.236, 0.854.
double voicePhase(int index) noexcept
{
    return frac(index * goldenRatioFraction);
}

const float* laneSineTable() noexcept
{
    return laneSines.data();
}

double tableSine(double cycles) noexcept
{
    const auto& table = sineTable;
    const double q = frac(cycles) * sineTableSize;
    const int i = static_cast<int>(q);
    const double f = q - i;
    const double a = table[static_cast<std::size_t>(i & (sineTableSize - 1))];
    // The mask makes the last entry, 2047, interpolate towards entry 0.
    const double b = table[static_cast<std::size_t>((i + 1) & (sineTableSize - 1))];
    return a + (b - a) * f;
}

std::uint32_t phaseHash(double phase) noexcept
{
    // Phases within the same 1/65536 step hash alike.
    return static_cast<std::uint32_t>(static_cast<int>(phase * 65536.0)) * 0x9E37u;
}

double hashValue(double cell, double phase, int axis) noexcept
{
    // Cells outside what a 64-bit count holds only come from corrupt input;
    // they hash as cell 0 rather than being undefined.
    constexpr double countLimit = 9.2e18;
    const bool countable = std::isfinite(cell) && std::abs(cell) < countLimit;
    // Goes through a signed integer first, since converting a negative double straight to unsigned
    // is undefined; cell -1 becomes 0xFFFFFFFF.
    const auto cellBits = countable ? static_cast<std::uint32_t>(static_cast<unsigned long long>(static_cast<long long>(cell)))
                                    : 0u;
    return hashCell(cellBits, phase, axis);
}

double hashCell(std::uint32_t cellBits, double phase, int axis) noexcept
{
    // All arithmetic wraps modulo 2^32, so every machine draws the same path.
    const auto axisBits = static_cast<std::uint32_t>(axis);
    std::uint32_t h = (cellBits * 0x9E3779B1u) ^ (axisBits * 0x1EEFu) ^ phaseHash(phase) ^ 0xA53C9E11u;
    h |= 1u;
    h = h * 1664525u + 1013904223u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    // Maps 0..2^32 - 1 onto -1 up to just below 1.
    return 2.0 * static_cast<double>(h) * (1.0 / 4294967296.0) - 1.0;
}

} // namespace orvane
