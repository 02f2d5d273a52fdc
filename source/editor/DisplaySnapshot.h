#pragma once

#include "DisplayState.h"
#include "Layouts.h"

#include <algorithm>

// The editor's own copy of what it draws from the running engine, taken once
// per timer tick so that one frame is drawn from one set of values.
struct DisplaySnapshot
{
    int numChannels = 2;
    int layoutKind = 1;
    float sampleRate = 48000.0f;
    float wetPercent = 35.0f;
    bool wetKillActive = false;
    int activeParticles = 32;
    bool wallSnapActive = false;
    float roomSizeMetres = 12.0f;
    float tapTimesMs[orvane::numTaps] {};
    // Where the listener's head faces while the headphones render (degrees:
    // yaw positive to the right, pitch up, roll to the right shoulder);
    // straight ahead whenever headTurnActive is false.
    float headYaw = 0.0f;
    float headPitch = 0.0f;
    float headRoll = 0.0f;
    bool headTurnActive = false;

    // The layout the channel voices play on and how many there are: the
    // track's own speakers, or on an Ambisonics field the twelve of its
    // virtual 7.1.4 set, however many channels the field has.
    int speakerKind() const noexcept { return orvane::speakerLayout(layoutKind); }
    int speakerCount() const noexcept
    {
        if (orvane::isAmbisonic(layoutKind))
            return orvane::channelCount(orvane::surround714);
        return std::clamp(numChannels, 1, orvane::maxChannels);
    }

    // For the top view: each speaker's echo level and where the voices of the
    // playing mode are (see EngineDisplay).
    float wetPeakDb[orvane::maxChannels] { -200.0f, -200.0f, -200.0f, -200.0f, -200.0f, -200.0f,
                                           -200.0f, -200.0f, -200.0f, -200.0f, -200.0f, -200.0f };
    bool tapOn[orvane::numTaps] {};
    float tapAzimuth[orvane::numTaps] {};
    float tapElevation[orvane::numTaps] {};
    float tapGain[orvane::numTaps] {};
    int particlesShown = 0;
    float particleAzimuth[orvane::maxParticles] {};
    float particleElevation[orvane::maxParticles] {};
    float particleGain[orvane::maxParticles] {};

    // Each field is loaded once; fields may come from two blocks, which is
    // harmless for drawing.
    void copyFrom(const DisplayState& state) noexcept
    {
        sampleRate = state.sampleRate.load();
        wetPercent = state.wetPercent.load();
        wetKillActive = state.wetKillActive.load();
        activeParticles = state.activeParticles.load();
        wallSnapActive = state.wallSnapActive.load();
        roomSizeMetres = state.roomSizeMetres.load();
        for (int t = 0; t < orvane::numTaps; ++t)
            tapTimesMs[t] = state.tapTimesMs[t].load();
        headYaw = state.headYaw.load();
        headPitch = state.headPitch.load();
        headRoll = state.headRoll.load();
        headTurnActive = state.headTurnActive.load();
        for (int c = 0; c < orvane::maxChannels; ++c)
            wetPeakDb[c] = state.wetPeakDb[c].load();
        copyVoicesFrom(state);
    }

    void copyVoicesFrom(const DisplayState& state) noexcept
    {
        constexpr auto relaxed = std::memory_order_relaxed;
        for (int t = 0; t < orvane::numTaps; ++t)
        {
            tapOn[t] = state.tapOn[t].load(relaxed);
            tapAzimuth[t] = state.tapAzimuth[t].load(relaxed);
            tapElevation[t] = state.tapElevation[t].load(relaxed);
            tapGain[t] = state.tapGain[t].load(relaxed);
        }
        // Acquire pairs with the audio thread's release of the count: the
        // positions read below are at least as new as the count.
        particlesShown = std::clamp(state.particlesShown.load(std::memory_order_acquire), 0, orvane::maxParticles);
        for (int k = 0; k < particlesShown; ++k)
        {
            particleAzimuth[k] = state.particleAzimuth[k].load(relaxed);
            particleElevation[k] = state.particleElevation[k].load(relaxed);
            particleGain[k] = state.particleGain[k].load(relaxed);
        }
    }
};
