#pragma once

#include "DisplayState.h"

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
    }
};
