#pragma once

// A head of the listener's own for headphones, as the plug-in keeps it: the
// responses designed for the seven-plus-four virtual speakers (not the file
// they came from, so a project opens the same where the file is missing),
// with the name the user knows it by. Saved in the plug-in's state beside the
// parameters; A/B and factory presets, which move parameters only, leave it
// alone.

#include "DesignedHead.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The head as the heads' library designs it (name, rate, length, taps and
// delays of the 7.1.4 speakers' two ears), kept as it is.
using LoadedHead = orvane::heads::DesignedHead;

namespace headstate
{
// The longest response a state may carry: more than any designed head has.
constexpr int longestResponse = 2048;

extern const juce::Identifier headType;
// Sizes that agree, finite values, a rate and a length a head can have.
bool isUsable(const LoadedHead& head);
juce::ValueTree toTree(const LoadedHead& head);
// The head a state's child holds, or null (the built-in head) when the child
// is missing or damaged in any way.
std::shared_ptr<const LoadedHead> fromTree(const juce::ValueTree& tree);
} // namespace headstate

// A head read from a SOFA file (with libmysofa) and designed for the virtual
// speakers, or null with the reason the file was refused. Allocates and takes
// a moment: never on the audio thread.
std::shared_ptr<const LoadedHead> readHeadFile(const juce::File& file, juce::String& message);
