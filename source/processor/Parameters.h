#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ParamIds.h"

#include <memory>

// Every setting of the plug-in as a parameter, in the order the host indexes
// them: the 263 that make the sound, all automatable (19 globals, 6 per
// output channel, 10 per tap and 12 for the particle cloud), then how the
// user listens (Output), which is not. Ids are shipped: never rename or
// reuse one.
namespace Parameters
{
constexpr int versionHint = 1;
constexpr int listeningVersionHint = 2;
constexpr int soundCount = 263;
constexpr int totalCount = soundCount + 1;

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// Choice lists the editor also shows in its own boxes.
juce::StringArray modeChoiceNames();
juce::StringArray outputChoiceNames();
juce::StringArray routingChoiceNames();
juce::StringArray presetChoiceNames();
// "Custom", the last of the preset choices: it names no factory preset.
constexpr int customPresetChoice = 10;
juce::StringArray divisionChoiceNames();
juce::StringArray timingChoiceNames();
juce::StringArray motionTypeNames();
juce::StringArray particlePatternNames();
juce::StringArray particleDistributionNames();

// The value-to-text rules of the float parameters.
juce::String unitText(float value, int digits, const juce::String& unit);
juce::String gainText(float value);

// 0..5000 ms, 0.1 ms steps, 400 ms at the middle of a control's travel.
juce::NormalisableRange<float> delayTimeRange();
juce::NormalisableRange<float> skewedRange(float start, float end, float centre);

std::unique_ptr<juce::AudioParameterFloat> makePercentParameter(const juce::String& id,
                                                                const juce::String& name,
                                                                float start,
                                                                float end,
                                                                float defaultValue);
std::unique_ptr<juce::AudioParameterBool> makeSwitchParameter(const juce::String& id,
                                                              const juce::String& name,
                                                              bool defaultValue);
} // namespace Parameters
