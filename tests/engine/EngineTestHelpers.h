#pragma once

// Small tools for driving a DelayEngine over a whole signal in blocks.

#include "DelayEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace orvane::testing
{

// A multichannel float buffer with the pointer array the engine takes.
struct AudioBuffer
{
    AudioBuffer(int numChannels, int numSamples)
        : data(static_cast<std::size_t>(numChannels), std::vector<float>(static_cast<std::size_t>(numSamples), 0.0f))
    {
        for (auto& channel : data)
            pointers.push_back(channel.data());
    }

    int numChannels() const { return static_cast<int>(data.size()); }
    int numSamples() const { return data.empty() ? 0 : static_cast<int>(data[0].size()); }
    std::vector<float>& operator[](int c) { return data[static_cast<std::size_t>(c)]; }
    const std::vector<float>& operator[](int c) const { return data[static_cast<std::size_t>(c)]; }

    // Pointers to sample `offset` of every channel, for processing one block.
    std::vector<float*> at(int offset)
    {
        std::vector<float*> p;
        for (auto& channel : data)
            p.push_back(channel.data() + offset);
        return p;
    }

    std::vector<std::vector<float>> data;
    std::vector<float*> pointers;
};

// Settings for clean measurements: one echo, no repeats, no air, wet only.
inline EngineSettings plainEchoSettings(double timeMs)
{
    EngineSettings s;
    for (auto& ch : s.channels)
    {
        ch.time = timeMs;
        ch.feedback = 0.0;
    }
    s.airAmount = 0.0;
    s.dryWet = 100.0;
    return s;
}

// Processes [from, to) of the buffer in blocks of `blockSize`.
inline void processRange(DelayEngine& engine, AudioBuffer& buffer, int from, int to, int blockSize)
{
    for (int start = from; start < to; start += blockSize)
    {
        const int n = std::min(blockSize, to - start);
        auto p = buffer.at(start);
        engine.process(p.data(), buffer.numChannels(), n);
    }
}

inline void processAll(DelayEngine& engine, AudioBuffer& buffer, int blockSize)
{
    processRange(engine, buffer, 0, buffer.numSamples(), blockSize);
}

inline void prepareWith(DelayEngine& engine, double sampleRate, LayoutKind kind, const EngineSettings& settings)
{
    engine.prepare(sampleRate, 512, kind);
    engine.setSettings(settings);
}

// Sum and first moment of a stretch of signal: a fractionally delayed impulse
// read through the symmetric interpolator keeps its area and has its
// centroid exactly at the delay.
struct Pulse
{
    double area = 0.0;
    double centroid = 0.0;
};

inline Pulse measurePulse(const std::vector<float>& x, int from, int to)
{
    Pulse p;
    double moment = 0.0;
    for (int i = from; i < to; ++i)
    {
        p.area += x[static_cast<std::size_t>(i)];
        moment += static_cast<double>(i) * x[static_cast<std::size_t>(i)];
    }
    p.centroid = p.area != 0.0 ? moment / p.area : 0.0;
    return p;
}

inline double gainOfDb(double db)
{
    return std::pow(10.0, db / 20.0);
}

// The buffer index of a named speaker, so tests never depend on a layout's
// channel order; -1 when the layout has no such speaker.
inline int channelOf(LayoutKind kind, const char* name)
{
    for (int c = 0; c < channelCount(kind); ++c)
        if (std::strcmp(channelName(kind, c), name) == 0)
            return c;
    return -1;
}

// Settings for spatial measurements: every channel echo and all air off,
// wet only, the LFE silent.
inline EngineSettings spatialSettings(int mode)
{
    EngineSettings s = plainEchoSettings(10.0);
    s.mode = mode;
    s.lfeBypass = false;
    return s;
}

// A tap at full level, close to the listener, without repeats.
inline TapSettings plainTap(double timeMs, double azimuth, double elevation = 0.0)
{
    TapSettings t;
    t.on = true;
    t.time = timeMs;
    t.gain = 0.0;
    t.feedback = 0.0;
    t.distance = 0.0;
    t.azimuth = azimuth;
    t.elevation = elevation;
    return t;
}

// One particle exactly at the given time and gain, no spread, no distance
// drop, no repeats.
inline void singleParticle(EngineSettings& s, double timeMs, double gainDb)
{
    s.particleCount = 1;
    s.particlePattern = 1; // Horizontal: the elevation is exactly particleElevation
    s.particleTime = timeMs;
    s.particleGain = gainDb;
    s.particleTimeDiv = 0.0;
    s.particleGainDiv = 0.0;
    s.particlePanDiv = 0.0;
    s.particleDistance = 0.0;
    s.particleFeedback = 0.0;
}

} // namespace orvane::testing
