#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "EngineSettings.h"
#include "ParamIds.h"

#include <atomic>

// The copy of every parameter the engine plays with. Each id is resolved to
// its atomic raw value once, when the processor is built, so the audio thread
// never builds or hashes a string; it makes a copy only on a block after a
// value moved (valuesChanged).
class SettingsSnapshot
{
public:
    explicit SettingsSnapshot(juce::AudioProcessorValueTreeState& tree);
    ~SettingsSnapshot();
    SettingsSnapshot(const SettingsSnapshot&) = delete;
    SettingsSnapshot& operator=(const SettingsSnapshot&) = delete;

    orvane::EngineSettings make() const noexcept;

    // Whether any parameter moved since the last call (the first call, and
    // the first after forgetValues, say yes): far cheaper than building and
    // handing over a whole settings object on every block while nothing
    // moves. Every change of a parameter's value, from the host, the editor,
    // a state or a preset, is told to the tree's listeners of that parameter
    // right after the tree has stored the raw value, so a block that sees the
    // change also reads the new value. (A listener on the parameter itself
    // would not do: the parameter calls the newest of its listeners first, so
    // it would hear of a change before the tree had stored the value.)
    bool valuesChanged() noexcept;
    void forgetValues() noexcept { known = false; }

private:
    using Value = const std::atomic<float>*;

    // Called on whichever thread changed the value, the audio thread among
    // them: it only counts.
    struct ChangeCount final : juce::AudioProcessorValueTreeState::Listener
    {
        std::atomic<unsigned> count { 0 };
        void parameterChanged(const juce::String&, float) override
        {
            count.fetch_add(1, std::memory_order_release);
        }
    };

    juce::AudioProcessorValueTreeState& tree;
    ChangeCount changes;
    unsigned seenChanges = 0;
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
