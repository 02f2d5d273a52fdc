#pragma once

// The head tracker's settings as a project keeps them: a child of the saved
// state beside the parameters. They are no parameters, so presets and A/B
// leave them alone; recentring is not kept.

#include <juce_data_structures/juce_data_structures.h>

#include "HeadTracker.h"

namespace trackerstate
{
extern const juce::Identifier trackerType;
juce::ValueTree toTree(const orvane::TrackerSettings& settings);
// The settings a state's child holds: missing or damaged attributes take
// their defaults (tracking off), a port out of range the nearest in range.
orvane::TrackerSettings fromTree(const juce::ValueTree& tree);
} // namespace trackerstate
