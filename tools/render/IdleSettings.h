#pragma once

#include "Options.h"
#include "WavLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Settings that the plug-in holds but that do nothing on the layout of the
// render: each is named in a warning on standard error, and the render goes
// on, as the plug-in itself would on such a track.
namespace orvane::render
{

void warnAboutIdleSettings(juce::AudioPluginInstance& plugin, const WavLayout& layout, const Options& options);

} // namespace orvane::render
