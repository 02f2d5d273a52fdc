#pragma once

#include "Realtime.h"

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

// The clock and settings that move the echo field. Every tap and particle
// adds an azimuth and an elevation offset, computed once per block from the
// clock at the block's start and the voice's own phase, so the voices do not
// move in lock-step.
struct MotionState
{
    double sampleRate = 48000.0;
    // Seconds since the last prepare or reset, growing with the audio; while
    // the host's transport plays, its position on the timeline.
    double time = 0.0;
    double speed = 0.08; // Hz, 0.002..4
    int type = motionStatic;

    void prepare(double rate) noexcept;
    void setMotion(int motionType, double speedHz) noexcept ORVANE_NONBLOCKING;
    void advance(int numSamples) noexcept ORVANE_NONBLOCKING;
    // Puts the clock at a position on the host's timeline, in samples at
    // this clock's rate: motion then repeats each time the timeline passes
    // the same place.
    void setTimelinePosition(long long samples) noexcept ORVANE_NONBLOCKING;

    double azimuthOffset(double phase) const noexcept ORVANE_NONBLOCKING;   // degrees
    double elevationOffset(double phase) const noexcept ORVANE_NONBLOCKING; // degrees
    // Smooth random value in [-1, 1] with 2 x speed new values per second;
    // axis 0 drives the azimuth and 1 the elevation, so they wander apart.
    double valueNoise(double phase, int axis) const noexcept;
};

// Phase of voice `index`: successive voices step by the golden ratio, which
// spreads any number of them evenly round the cycle.
double voicePhase(int index) noexcept;

// sin(2 pi cycles) from a 2048-point table with linear interpolation, shared
// by all instances and built once when the library loads.
double tableSine(double cycles) noexcept;

// A hash of a noise cell, a voice phase and an axis to [-1, 1).
double hashValue(double cell, double phase, int axis) noexcept;

} // namespace orvane
