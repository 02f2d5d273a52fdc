#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "EngineSettings.h"
#include "ParamIds.h"

#include <atomic>
#include <vector>

// The per-block copy of every parameter for the engine. Each id is resolved to
// its atomic raw value once, when the processor is built, so the audio thread
// reads every parameter's atomic once per block and never builds or hashes a string.
class SettingsSnapshot
{
public:
    explicit SettingsSnapshot(juce::AudioProcessorValueTreeState& tree);

    orvane::EngineSettings make() const noexcept;

    // Whether any parameter moved since the last call (the first call, and
    // the first after forgetValues, say yes). Reads every raw value once and
    // compares their bits: far cheaper than building and handing over a
    // whole settings object on every block while nothing moves.
    bool valuesChanged() noexcept;
    void forgetValues() noexcept { known = false; }

private:
    using Value = const std::atomic<float>*;

    std::vector<Value> everyValue;
    std::vector<float> lastValues, currentValues;
    bool known = false;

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
