#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// --hrtf: the head headphones render through, given to the plug-in through
// its state, as a project reopening with a loaded head gives it.
namespace orvane::render
{

// "built-in" returns to the built-in head; anything else is a SOFA file,
// read and designed here. A refused file fails the render with its reason.
// Returns the head's name.
juce::String applyHead(juce::AudioPluginInstance& plugin, const juce::String& hrtf);

} // namespace orvane::render
