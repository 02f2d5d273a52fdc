// One LV2 plug-in of the product, built once per track layout
// (ORVANE_LV2_LAYOUT, a layout kind): the layout is fixed as the binary
// loads, before a host reads the plug-in's description or instantiates it,
// and the audio ports are named after the layout's channels.
#include "BuiltLayout.h"
#include "Layouts.h"

#include <juce_core/juce_core.h>

#ifndef ORVANE_LV2_LAYOUT
#error "ORVANE_LV2_LAYOUT names the layout kind this LV2 plug-in is built for"
#endif

namespace
{
[[maybe_unused]] const bool layoutFixed = (orvane::built::fixLayout(ORVANE_LV2_LAYOUT), true);
}

// The framework's LV2 client names each audio port through this (its
// JucePlugin_LV2PortName): "L", "LFE", "Lrs", "ACN 0" and so on, the names
// the editor, the renderer and the README give the channels.
juce::String orvaneLv2PortName(bool isInput, int channel);

juce::String orvaneLv2PortName(bool, int channel)
{
    return orvane::channelName(ORVANE_LV2_LAYOUT, channel);
}
