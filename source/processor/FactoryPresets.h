#pragma once

#include <array>
#include <vector>

// The ten factory presets offered through the "preset" parameter. Values are
// plain parameter values: ms, dB, degrees, Hz, percent.
struct FactoryPreset
{
    const char* name = "";
    int mode = 0;
    float dryWet = 35.0f;
    float airAmount = 40.0f;
    float lowCut = 20.0f;
    float highCut = 20000.0f;
    int motionType = 0;
    float motionSpeed = 0.08f;
    bool tempoSync = false;
    std::array<float, 12> channelTimes {};
    float channelFeedback = 35.0f;
    float channelGain = -3.0f;
    int tapCount = 0;
    std::array<float, 16> tapTimes {};
    std::array<float, 16> tapAzimuths {};
    std::array<float, 16> tapElevations {};
    float tapGain = -6.0f;
    float tapFeedback = 20.0f;
    int particleCount = 32;
    int particlePattern = 0;
    int particleDistribution = 0;
    float particleTime = 320.0f;
    float particleGain = -6.0f;
    float particleFeedback = 0.0f;
    float particleTimeDiv = 35.0f;
    float particleGainDiv = 6.0f;
    float particlePanDiv = 60.0f;
    float particleDistance = 50.0f;
};

// Index 10, one past the list, is "Custom".
const std::vector<FactoryPreset>& factoryPresets();
