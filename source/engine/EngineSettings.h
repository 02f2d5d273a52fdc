#pragma once

#include "Realtime.h"

// The by-value snapshot of every parameter that the processor hands the
// engine once per block. Plain values only, so it copies cheaply on the
// audio thread; the defaults are what the engine holds before its first
// snapshot.

#include "Layouts.h"

namespace orvane
{

constexpr int numTaps = 16;

struct ChannelSettings
{
    double time = 250.0;    // ms
    double gain = 0.0;      // dB
    double feedback = 0.35; // fraction
    int division = 2;       // index into the division list, clamped by its user
    int timing = 0;         // 0 straight, 1 dotted, 2 triplet
    bool active = true;
};

struct TapSettings
{
    bool on = false;
    int routing = 0; // 0 All, 1 Front, 2 Surround, 3 Height, 4..15 input channels; clamped by its user
    double time = 250.0;
    int division = 2;
    int timing = 0;
    double gain = -3.0;
    double feedback = 0.0;
    double azimuth = 0.0;
    double elevation = 0.0;
    double distance = 0.25; // fraction of the far wall distance
};

struct EngineSettings
{
    int mode = 0; // 0 channels, 1 taps, 2 particles
    bool dopplerFree = false;
    bool wallSnap = false;
    double roomSize = 12.0; // metres
    ChannelSettings channels[maxChannels];
    bool linkAll = false;
    bool lfeBypass = true;
    TapSettings taps[numTaps];
    int particleCount = 32;
    int particlePattern = 0;
    int particleDistribution = 0;
    double particleTime = 320.0;
    double particleGain = -6.0;
    double particleFeedback = 0.0;
    double particleAzimuth = 0.0;
    double particleElevation = 0.0;
    double particleTimeDiv = 0.35;
    double particleGainDiv = 6.0;
    double particlePanDiv = 60.0;
    double particleDistance = 0.5;
    int motionType = 0;
    double motionSpeed = 0.08; // Hz
    bool tempoSync = false;
    double bpm = 120.0;
    double swing = 0.0;    // percent
    double dryWet = 100.0; // percent
    double outputGain = 0.0;
    bool kill = false;
    bool bypass = false;
    double airAmount = 0.5;
    double lowCut = 20.0;
    double highCut = 20000.0;
    // The echoes rendered for headphones, on a stereo layout only.
    bool headphones = false;

    // Ducking: while the input is louder than the threshold the echoes go
    // down by the depth, and come back over the recovery time once it is
    // quieter. A depth of 0 dB is off.
    double duckThreshold = -24.0; // dBFS
    double duckDepth = 0.0;       // dB, 0 (off) down to -40
    double duckRecovery = 250.0;  // ms
    // Freeze: no new input enters the echoes, and what circulates is held
    // at its level.
    bool freeze = false;
};

// Whether two snapshots hold the same values, field by field and each value
// bit for bit (so -0 is not +0, and a NaN matches only itself): the bytes
// between fields, which no copy need keep, play no part.
bool sameSettings(const EngineSettings& a, const EngineSettings& b) noexcept ORVANE_NONBLOCKING;

// With link-all on, every channel delays by channel 1's time. Only the time is
// linked: gains, feedbacks, divisions, timings and active switches stay per
// channel. The engine rewrites its own copy; the parameters are left alone.
void applyLinkAll(EngineSettings& settings) noexcept ORVANE_NONBLOCKING;

// Every number that is NaN or infinite takes its default: the clamps where the
// values are used let NaN through, and a NaN target would stay in its glide
// for good.
void replaceNonFinite(EngineSettings& settings) noexcept ORVANE_NONBLOCKING;

} // namespace orvane
