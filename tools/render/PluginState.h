#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The hosted plug-in's own state inside what the framework's VST3 hosting
// hands a host: read to learn the parameters' ids, edited to give it a head.
namespace orvane::render
{

// The framework's hosting wraps the plug-in's own state (its XML in the
// framework's binary form, maybe followed by the framework's own data) as
// base64 in the IComponent element of a VST3PluginState document.
class PluginState
{
public:
    // The state the plug-in holds now; fails when it is not in that form.
    explicit PluginState(juce::AudioPluginInstance& plugin);
    // A saved state, as --state-out writes it; null `own()` when not in that form.
    explicit PluginState(const juce::MemoryBlock& saved);

    // The plug-in's own XML (PARAMETERS, a PARAM per parameter), null when unreadable.
    juce::XmlElement* own() const { return ownXml.get(); }

    // Hands the plug-in this state with its own XML replaced by `replacement`.
    void giveBack(juce::AudioPluginInstance& plugin, const juce::XmlElement& replacement);

private:
    void read(const juce::MemoryBlock& saved);

    std::unique_ptr<juce::XmlElement> document, ownXml;
    juce::XmlElement* component = nullptr;
    juce::MemoryBlock bytes;
    std::size_t ownLength = 0; // the plug-in's block at the start of bytes
};

} // namespace orvane::render
