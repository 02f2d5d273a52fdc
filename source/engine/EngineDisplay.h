#pragma once

#include "EngineSettings.h"
#include "Layouts.h"
#include "ParticleCloud.h"

namespace orvane
{

// The values the editor shows, condensed by the engine at the end of every
// block. The processor copies them into its atomics after each block; the
// channel count it publishes alongside is its own, not the engine's.
struct EngineDisplay
{
    // Meters in dBFS. -200 means never measured; -240 is what a measured block
    // at or below 1e-12 shows, so "silent" and "not running yet" differ.
    static constexpr float unmeasuredDb = -200.0f;
    static constexpr float silentDb = -240.0f;

    float inputPeakDb[maxChannels] { unmeasuredDb, unmeasuredDb, unmeasuredDb, unmeasuredDb, unmeasuredDb, unmeasuredDb,
                                     unmeasuredDb, unmeasuredDb, unmeasuredDb, unmeasuredDb, unmeasuredDb, unmeasuredDb };
    float outputPeakDb[maxChannels] { unmeasuredDb, unmeasuredDb, unmeasuredDb, unmeasuredDb, unmeasuredDb, unmeasuredDb,
                                      unmeasuredDb, unmeasuredDb, unmeasuredDb, unmeasuredDb, unmeasuredDb, unmeasuredDb };
    float wetPeakDb[maxChannels] { unmeasuredDb, unmeasuredDb, unmeasuredDb, unmeasuredDb, unmeasuredDb, unmeasuredDb,
                                   unmeasuredDb, unmeasuredDb, unmeasuredDb, unmeasuredDb, unmeasuredDb, unmeasuredDb };
    float wetShare[maxChannels] {}; // percent of the loudest channel's wet peak
    float totalWetDb = unmeasuredDb;
    float wetPercent = 100.0f;
    int activeTaps = 0;
    int activeParticles = 0;
    int layoutKind = stereo;
    int mode = 0;
    int motionType = 0;
    double sampleRate = 48000.0;
    // The ducking's present cut of the echoes (0, or negative dB), and
    // whether the echoes are frozen.
    float duckReductionDb = 0.0f;
    bool freezeActive = false;
    // The head orientation the headphones render this block (degrees: yaw
    // in the engine's azimuth, positive to the right; pitch positive up;
    // roll positive to the right shoulder), and whether it turns the echoes:
    // only while the headphones render.
    float headYaw = 0.0f;
    float headPitch = 0.0f;
    float headRoll = 0.0f;
    bool headTurnActive = false;
    bool wetKillActive = false;
    bool bypassActive = false;
    bool dopplerFreeActive = false;
    bool wallSnapActive = false;
    double roomSizeMetres = 12.0;
    double tapTimesMs[numTaps] {}; // effective tap times after tempo sync and wall snap

    // Where the voices of the playing mode stand at the end of the block, for
    // the top view: the direction each was last panned to (motion included)
    // and its linear gain. Only the playing mode's voices are current: in taps
    // mode `tapOn` marks the taps that sound, in particles mode
    // `particlesShown` counts the particles in use; otherwise both are empty.
    bool tapOn[numTaps] {};
    float tapAzimuth[numTaps] {};   // degrees, -180..180, 0 ahead, positive to the right
    float tapElevation[numTaps] {}; // degrees, 0..90
    float tapGain[numTaps] {};      // linear, distance included
    int particlesShown = 0;
    float particleAzimuth[maxParticles] {};
    float particleElevation[maxParticles] {};
    float particleGain[maxParticles] {}; // linear
};

} // namespace orvane
