#pragma once

// A head of the listener's own for headphones, as the plug-in keeps it: the
// responses designed for the seven-plus-four virtual speakers (not the file
// they came from, so a project opens the same where the file is missing),
// with the name the user knows it by. Saved in the plug-in's state beside the
// parameters; A/B and factory presets, which move parameters only, leave it
// alone.

#include "DesignedHead.h"
#include "HeadDesign.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The head as the heads' library designs it (name, rate, length, taps and
// delays of the 7.1.4 speakers' two ears), kept as it is.
using LoadedHead = orvane::heads::DesignedHead;

namespace headstate
{
// The longest response a state may carry: the longest a head is designed
// to. A longer one would come from no file, and would cost the headphones
// what its length costs.
constexpr int longestResponse = orvane::heads::longestDesignedLength;

extern const juce::Identifier headType;
// Sizes that agree, a rate a head can have, a length of whole groups of 8
// taps (the renderer's loops take them so) up to longestResponse, finite
// taps, and delays from 0 to orvane::longestHeadDelaySeconds at its rate.
bool isUsable(const LoadedHead& head);
juce::ValueTree toTree(const LoadedHead& head);
// The head a state's child holds, or null (the built-in head) when the child
// is missing or damaged in any way. Every size is checked before anything is
// sized from it; never throws.
std::shared_ptr<const LoadedHead> fromTree(const juce::ValueTree& tree);
} // namespace headstate

// A head read from a SOFA file (with libmysofa) and designed for the virtual
// speakers, or null with the reason the file was refused. Allocates and takes
// a moment: never on the audio thread.
std::shared_ptr<const LoadedHead> readHeadFile(const juce::File& file, juce::String& message);
