#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "EngineSettings.h"
#include "ParamIds.h"

#include <atomic>

// The per-block copy of every parameter for the engine. Each id is resolved to
// its atomic raw value once, when the processor is built, so the audio thread
// reads every parameter's atomic once per block and never builds or hashes a string.
class SettingsSnapshot
{
public:
    explicit SettingsSnapshot(juce::AudioProcessorValueTreeState& tree);

    orvane::EngineSettings make() const noexcept;

private:
    using Value = const std::atomic<float>*;

    struct ChannelValues { Value fields[ParamIds::numChannelFields] {}; };
    struct TapValues { Value fields[ParamIds::numTapFields] {}; };

    Value mode {}, linkAll {}, lfeBypass {};
    ChannelValues channels[ParamIds::numChannels];
    TapValues taps[ParamIds::numTaps];
    Value particleCount {}, particlePattern {}, particleDistribution {}, particleTime {}, particleGain {},
        particleFeedback {}, particleTimeDiv {}, particleGainDiv {}, particlePanDiv {}, particleDistance {},
        particleAzimuth {}, particleElevation {};
    Value motionType {}, motionSpeed {}, tempoSync {}, bpm {}, swing {}, dryWet {}, outputGain {}, kill {},
        dopplerFree {}, wallSnap {}, roomSize {}, bypass {}, airAmount {}, lowCut {}, highCut {}, output {};
};
