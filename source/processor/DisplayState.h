#pragma once

#include "EngineDisplay.h"

#include <algorithm>
#include <atomic>

// What the editor shows of the running engine. The audio thread stores each
// field after every block; the editor loads them on its timer. Every field is
// its own lock-free atomic, so a reader may see fields from two blocks, never
// a torn value.
struct DisplayState
{
    static constexpr int channels = orvane::maxChannels;

    std::atomic<float> inputPeakDb[channels];
    std::atomic<float> outputPeakDb[channels];
    std::atomic<float> wetPeakDb[channels];
    std::atomic<float> wetShare[channels];
    std::atomic<float> totalWetDb { -200.0f };
    std::atomic<float> wetPercent { 35.0f };
    std::atomic<int> activeTaps { 0 };
    std::atomic<int> activeParticles { 32 };
    std::atomic<int> numChannels { 2 };
    std::atomic<int> layoutKind { 1 };
    std::atomic<int> mode { 0 };
    std::atomic<int> motionType { 0 };
    std::atomic<float> sampleRate { 48000.0f };
    std::atomic<bool> wetKillActive { false };
    std::atomic<bool> bypassActive { false };
    std::atomic<bool> dopplerFreeActive { false };
    std::atomic<bool> wallSnapActive { false };
    std::atomic<float> roomSizeMetres { 12.0f };
    std::atomic<float> tapTimesMs[orvane::numTaps];
    // The head orientation the headphones render, in degrees, and whether it
    // turns the echoes (see EngineDisplay).
    std::atomic<float> headYaw { 0.0f };
    std::atomic<float> headPitch { 0.0f };
    std::atomic<float> headRoll { 0.0f };
    std::atomic<bool> headTurnActive { false };

    // The voices of the playing mode for the top view (see EngineDisplay).
    // Stored relaxed: a frame may mix voices of two blocks, which no one can
    // see at 24 frames a second, and 365 ordered stores would not be free.
    std::atomic<bool> tapOn[orvane::numTaps];
    std::atomic<float> tapAzimuth[orvane::numTaps];
    std::atomic<float> tapElevation[orvane::numTaps];
    std::atomic<float> tapGain[orvane::numTaps];
    std::atomic<int> particlesShown { 0 };
    std::atomic<float> particleAzimuth[orvane::maxParticles];
    std::atomic<float> particleElevation[orvane::maxParticles];
    std::atomic<float> particleGain[orvane::maxParticles];

    DisplayState()
    {
        for (int c = 0; c < channels; ++c)
        {
            inputPeakDb[c] = -200.0f;
            outputPeakDb[c] = -200.0f;
            wetPeakDb[c] = -200.0f;
            wetShare[c] = 0.0f;
        }
        for (auto& t : tapTimesMs)
            t = 0.0f;
        for (int t = 0; t < orvane::numTaps; ++t)
        {
            tapOn[t] = false;
            tapAzimuth[t] = 0.0f;
            tapElevation[t] = 0.0f;
            tapGain[t] = 0.0f;
        }
        for (int k = 0; k < orvane::maxParticles; ++k)
        {
            particleAzimuth[k] = 0.0f;
            particleElevation[k] = 0.0f;
            particleGain[k] = 0.0f;
        }
    }

    // Copies the engine's end-of-block values, the voices' places only
    // `withVoices`; bypass goes last, with release, so a reader that sees it
    // also sees the meters it belongs with. Everything before it is stored
    // relaxed: ordered stores on every field cost the audio thread a locked
    // instruction each.
    void publish(const orvane::EngineDisplay& d, int outputChannels, bool withVoices = true) noexcept
    {
        constexpr auto relaxed = std::memory_order_relaxed;
        for (int c = 0; c < channels; ++c)
        {
            inputPeakDb[c].store(d.inputPeakDb[c], relaxed);
            outputPeakDb[c].store(d.outputPeakDb[c], relaxed);
            wetPeakDb[c].store(d.wetPeakDb[c], relaxed);
            wetShare[c].store(d.wetShare[c], relaxed);
        }
        totalWetDb.store(d.totalWetDb, relaxed);
        wetPercent.store(d.wetPercent, relaxed);
        activeTaps.store(d.activeTaps, relaxed);
        activeParticles.store(d.activeParticles, relaxed);
        numChannels.store(outputChannels > 1 ? outputChannels : 1, relaxed);
        layoutKind.store(d.layoutKind, relaxed);
        mode.store(d.mode, relaxed);
        motionType.store(d.motionType, relaxed);
        sampleRate.store((float) d.sampleRate, relaxed);
        wetKillActive.store(d.wetKillActive, relaxed);
        dopplerFreeActive.store(d.dopplerFreeActive, relaxed);
        wallSnapActive.store(d.wallSnapActive, relaxed);
        roomSizeMetres.store((float) d.roomSizeMetres, relaxed);
        for (int t = 0; t < orvane::numTaps; ++t)
            tapTimesMs[t].store((float) d.tapTimesMs[t], relaxed);
        headYaw.store(d.headYaw, relaxed);
        headPitch.store(d.headPitch, relaxed);
        headRoll.store(d.headRoll, relaxed);
        headTurnActive.store(d.headTurnActive, relaxed);
        if (withVoices)
            publishVoices(d);
        bypassActive.store(d.bypassActive, std::memory_order_release);
    }

    void publishVoices(const orvane::EngineDisplay& d) noexcept
    {
        constexpr auto relaxed = std::memory_order_relaxed;
        for (int t = 0; t < orvane::numTaps; ++t)
        {
            tapOn[t].store(d.tapOn[t], relaxed);
            tapAzimuth[t].store(d.tapAzimuth[t], relaxed);
            tapElevation[t].store(d.tapElevation[t], relaxed);
            tapGain[t].store(d.tapGain[t], relaxed);
        }
        // Only the particles in use: the rest are not drawn.
        const int shown = std::clamp(d.particlesShown, 0, orvane::maxParticles);
        for (int k = 0; k < shown; ++k)
        {
            particleAzimuth[k].store(d.particleAzimuth[k], relaxed);
            particleElevation[k].store(d.particleElevation[k], relaxed);
            particleGain[k].store(d.particleGain[k], relaxed);
        }
        // Release: an editor that reads this count also sees the positions
        // written above, never an older frame's, even on weakly ordered CPUs.
        particlesShown.store(shown, std::memory_order_release);
    }
};

static_assert(std::atomic<float>::is_always_lock_free && std::atomic<int>::is_always_lock_free
                  && std::atomic<bool>::is_always_lock_free,
              "the editor reads these while the audio thread writes them");
