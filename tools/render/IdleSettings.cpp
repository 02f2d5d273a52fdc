/*
 * Compares the plug-in's Output and the command line's options with the layout of the render, and
 * prints a warning for what will not be heard. The Output and --hrtf tests share one if/else
 * chain, so at most one of them speaks; the channel settings are tested afterwards in either case.
 */
#include "IdleSettings.h"

#include "ParameterTable.h"
#include "Parameters.h"

#include <iostream>

namespace orvane::render
{
namespace
{
void warn(const juce::String& message) { std::cerr << "orvane-render: warning: " << message << std::endl; }

// 7 for "ch7Time", 0 for an id that is no channel's.
int channelNumberOf(const juce::String& id)
{
    if (! id.startsWith("ch"))
        return 0;
    // "ch12Time" gives "12" and so 12; an id that merely begins with "ch" has no digits there and
    // gives 0.
    const auto digits = id.substring(2).initialSectionContainingOnly("0123456789");
    return digits.isEmpty() ? 0 : digits.getIntValue();
}

// A speaker layout has a channel voice per speaker; the twelve voices of a
// field are its virtual speakers'.
void warnAboutMissingChannels(juce::AudioPluginInstance& plugin, const WavLayout& layout, const Options& options)
{
    // Only the --set list is examined, so channel values that came from a state or a preset raise
    // no warning.
    if (layout.ambisonicOrder() > 0 || options.sets.empty())
        return;
    const auto entries = describeParameters(plugin);
    for (const auto& set : options.sets)
    {
        // The user may have typed a parameter's name; the channel number can be read from the id
        // only.
        const auto& id = findEntry(entries, set.first).id;
        // An id of no channel counts as 0 and never exceeds the layout: with 6 channels, ch7Time
        // warns and ch6Time does not.
        if (channelNumberOf(id) > layout.numChannels)
            warn(id + ": layout " + layout.name + " has " + juce::String(layout.numChannels)
                 + " channels, so channel " + juce::String(channelNumberOf(id)) + " does nothing");
    }
}
} // namespace

void warnAboutIdleSettings(juce::AudioPluginInstance& plugin, const WavLayout& layout, const Options& options)
{
    auto* output = findParameter(plugin, "output");
    const bool headphones = rendersForHeadphones(plugin, layout.name);
    if (output != nullptr && currentText(*output) == "Headphones" && ! headphones)
        warn("Output \"Headphones\" acts on a stereo track only: this " + layout.name + " render is for "
             + (layout.ambisonicOrder() > 0 ? "an Ambisonics decoder" : "speakers"));
    else if (options.hrtf.isNotEmpty() && ! headphones)
        warn("--hrtf: the head is kept in the state but not heard: only Output \"Headphones\" on a stereo track "
             "renders through it");
    warnAboutMissingChannels(plugin, layout, options);
}

} // namespace orvane::render
