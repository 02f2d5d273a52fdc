#pragma once

#include "Realtime.h"

#include <cstdint>

namespace orvane
{

enum MotionType : int
{
    motionStatic = 0,
    motionRotateCw = 1,
    motionRotateCcw = 2,
    motionRandom = 3,
    motionUpDown = 4,
    motionFloat = 5
};

// The motion clock as every voice reads it for one block (see
// laneClock): the per-block part of each offset, taken modulo a
// cycle in double so that single precision is left only the voice's part.
struct MotionClock
{
    int type = 0;
    float cycleFraction = 0.0f;
    // frac(m x v) for m = 1, 1.7, 2.9, 1.3 and 2.3, v the cycles modulo 10.
    float cycleTerms[5] {};
    // Random: the noise cell the block is in, and smoothstep of the way
    // through it.
    std::uint32_t noiseCell = 0;
    float noiseBlend = 0.0f;
    // sin(2 pi i / 2048) for i = 0 .. 2048.
    const float* sineTable = nullptr;
};

// The clock and settings that move the echo field. Every tap and particle
// adds an azimuth and an elevation offset, computed at each aim of the
// engine's from the motion phase where the aim lands and the voice's own
// phase, so the voices do not move in lock-step.
//
// The phase counts the field's cycles: it grows by speed x elapsed time, block
// by block, so a change of speed changes how fast the field turns from then
// on, never where it stands. While the host's transport plays without a jump,
// the phase runs on with it; a locate (a loop wrapping, the transport starting)
// sets it from speed x position, so a passage played again from the same place
// moves the same way, and the speakers glide to the new place (rampLength),
// the same way each time from the same place. It is kept as
// a whole number of cycles, modulo a span every multiple below keeps exact,
// and the fraction of the current cycle: it never loses precision or
// overflows, however long the session and wherever the timeline.
struct MotionState
{
    // Whole cycles are kept modulo 5 x 2^32: a multiple of 10, so the Float
    // and Up-Down multiples (1.7, 2.9, 1.3, 2.3) see the same fraction, and of
    // 2^31, so Random's noise cell (two per cycle) wraps as a 32-bit counter.
    static constexpr long long cycleSpan = 5LL << 32;

    double sampleRate = 48000.0;
    // Seconds since the last prepare or reset, growing with the audio; while
    // the host's transport plays, its position on the timeline. Shown, not
    // used by the offsets.
    double time = 0.0;
    long long wholeCycles = 0;   // 0 .. cycleSpan - 1
    double cycleFraction = 0.0;  // 0 .. 1
    double speed = 0.08; // Hz, 0.002..4
    int type = motionStatic;

    void prepare(double rate) noexcept;
    void reset() noexcept;
    // Also places the phase where a locate given since the last block asks,
    // at the new speed.
    void setMotion(int motionType, double speedHz) noexcept ORVANE_NONBLOCKING;
    // Runs the phase on by speed x the block's length: runOn, then
    // finishBlock.
    void advance(int numSamples) noexcept ORVANE_NONBLOCKING;
    // Runs the phase on by speed x a stretch of the block (the directions are
    // aimed several times within a long block), and the timeline's expected
    // position with it.
    void runOn(int numSamples) noexcept ORVANE_NONBLOCKING;
    // After the block's last stretch: a block that followed the timeline
    // expects the next one where it ended.
    void finishBlock() noexcept ORVANE_NONBLOCKING;
    // The host's transport position for the next block, in samples at this
    // clock's rate. Where the previous block's timeline ended, the phase runs
    // on; anywhere else (a locate, the transport starting) it is set from the
    // position by the next setMotion.
    void followTimeline(long long samples) noexcept ORVANE_NONBLOCKING;
    // Puts the phase at speed x a position on the timeline.
    void setTimelinePosition(long long samples) noexcept ORVANE_NONBLOCKING;
    // Samples the speakers take to reach where the voices sound in a block of
    // numSamples: the block itself, or what is left of the glide after a jump
    // of the timeline when that is longer.
    int rampLength(int numSamples) const noexcept ORVANE_NONBLOCKING
    {
        return numSamples > glideLeft ? numSamples : glideLeft;
    }
    // The voices' directions change within the next samples: the field
    // moves, or the speakers still glide after a jump of the timeline.
    bool moves() const noexcept ORVANE_NONBLOCKING { return type != motionStatic || glideLeft > 0; }

    double azimuthOffset(double phase) const noexcept ORVANE_NONBLOCKING;   // degrees
    double elevationOffset(double phase) const noexcept ORVANE_NONBLOCKING; // degrees
    // Smooth random value in [-1, 1] with 2 x speed new values per second;
    // axis 0 drives the azimuth and 1 the elevation, so they wander apart.
    double valueNoise(double phase, int axis) const noexcept;
    // The block's reading of the clock for the voices' vector step.
    MotionClock laneClock() const noexcept ORVANE_NONBLOCKING;
    // The reading numSamples from now, at the present speed.
    MotionClock laneClockAhead(int numSamples) const noexcept ORVANE_NONBLOCKING;

private:
    // A jump of the timeline moves the field at once; the speakers follow it
    // over jumpGlideSeconds, whatever the block length. A speaker's level
    // swinging across its range within one short block (1.3 ms at 64 samples)
    // is heard as a click; over 20 ms it is a fade as quick as a change of
    // the dry, wet or output level. And it is over before the echo of a
    // loop's first note arrives at any delay from 20 ms up, so that echo
    // sounds from its own place, not from between two.
    static constexpr double jumpGlideSeconds = 0.020;

    void addCycles(double cycles) noexcept;
    // Places the phase where the pending locate asks; the speakers glide
    // there from wherever a block since prepare or reset left them.
    void locate() noexcept ORVANE_NONBLOCKING;
    // Random's noise cell at this phase and the smoothstep blend towards the
    // next one.
    struct NoiseStep
    {
        std::uint32_t cell;
        double blend;
    };
    NoiseStep noiseStep() const noexcept ORVANE_NONBLOCKING;
    // The phase with its whole cycles taken modulo 10: exact for every
    // multiple the offsets use.
    double cyclesModTen() const noexcept;

    // Where the timeline is expected at the next block, while it is followed.
    long long nextTimelineSample = 0;
    bool timelineFollowed = false;
    bool timelineGivenThisBlock = false;
    long long locateSample = 0;
    bool locatePending = false;
    // The glide's length, and the samples of it still to come.
    int glideSamples = 960;
    int glideLeft = 0;
    // A block has run since prepare or reset: before it the speakers stand
    // nowhere, and the first block places them at once.
    bool anyBlockRun = false;
};
// Phase of voice `index`: successive voices step by the golden ratio, which
// spreads any number of them evenly round the cycle.
double voicePhase(int index) noexcept;

// sin(2 pi cycles) from a 2048-point table with linear interpolation, shared
// by all instances and built once when the library loads.
double tableSine(double cycles) noexcept;
// The same table in single precision, its first entry repeated at the end,
// for the voices' vector steps (MotionClock::sineTable).
const float* laneSineTable() noexcept ORVANE_NONBLOCKING;
// Random's hash takes a voice's phase as its first 16 fractional bits; this
// is their share of the hash, the same for every block.
std::uint32_t phaseHash(double phase) noexcept;

// A hash of a noise cell, a voice phase and an axis to [-1, 1); the cell is
// taken as a 32-bit counter.
double hashValue(double cell, double phase, int axis) noexcept;
double hashCell(std::uint32_t cell, double phase, int axis) noexcept;

} // namespace orvane
