#pragma once

// A head of the listener's own for headphones, as the plug-in keeps it: the
// responses designed for the seven-plus-four virtual speakers (not the file
// they came from, so a project opens the same where the file is missing),
// with the name the user knows it by. Saved in the plug-in's state beside the
// parameters; A/B and factory presets, which move parameters only, leave it
// alone.

#include "HrtfTables.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

struct LoadedHead
{
    juce::String name;
    double sampleRate = 0.0;
    int length = 0;
    std::vector<float> taps;   // [speaker][ear][tap], the 7.1.4 speakers in channel order
    std::vector<float> delays; // [speaker][ear], samples before each response

    // As the engine takes a set; valid while this head lives.
    orvane::hrtf::SpeakerResponseSet view() const noexcept
    {
        return { sampleRate, length, taps.data(), delays.data() };
    }
    // Sizes that agree, finite values, a rate and a length a head can have.
    bool isUsable() const;
};

namespace headstate
{
// The longest response a state may carry: more than any designed head has.
constexpr int longestResponse = 2048;

extern const juce::Identifier headType;
juce::ValueTree toTree(const LoadedHead& head);
// The head a state's child holds, or null (the built-in head) when the child
// is missing or damaged in any way.
std::shared_ptr<const LoadedHead> fromTree(const juce::ValueTree& tree);
} // namespace headstate

// A head read from a SOFA file (with libmysofa) and designed for the virtual
// speakers, or null with the reason the file was refused. Allocates and takes
// a moment: never on the audio thread.
std::shared_ptr<const LoadedHead> readHeadFile(const juce::File& file, juce::String& message);
