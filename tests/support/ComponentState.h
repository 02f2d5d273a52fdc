#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A hosted VST3 instance's state as the hosting side gives it wraps the
// plug-in's own block in XML of its own; these take that block out and put
// an edited one back.

// The plug-in's own block, as the VST3 component handed it to the host.
inline juce::MemoryBlock componentState(const juce::MemoryBlock& hostForm)
{
    juce::MemoryBlock component;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary(hostForm.getData(), (int) hostForm.getSize()))
        if (auto* element = xml->getChildByName("IComponent"))
            component.fromBase64Encoding(element->getAllSubText());
    return component;
}

inline juce::MemoryBlock componentState(juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostForm;
    plugin.getStateInformation(hostForm);
    return componentState(hostForm);
}

// `hostForm` with `component` for the plug-in's own block (and no
// controller state, so the component's is the one read).
inline juce::MemoryBlock withComponentState(const juce::MemoryBlock& hostForm, const juce::MemoryBlock& component)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary(hostForm.getData(), (int) hostForm.getSize());
    juce::MemoryBlock edited;
    if (auto* element = xml != nullptr ? xml->getChildByName("IComponent") : nullptr)
    {
        element->deleteAllTextElements();
        element->addTextElement(component.toBase64Encoding());
        xml->deleteAllChildElementsWithTagName("IEditController");
        juce::AudioProcessor::copyXmlToBinary(*xml, edited);
    }
    return edited;
}

// A project's state with `component` for the plug-in's own block, in the
// host's form that `plugin` gives.
inline juce::MemoryBlock withComponentState(juce::AudioPluginInstance& plugin, const juce::MemoryBlock& component)
{
    juce::MemoryBlock hostForm;
    plugin.getStateInformation(hostForm);
    return withComponentState(hostForm, component);
}

// `hostForm` with the plug-in's own XML changed by `edit`; empty when the
// plug-in's block holds no XML.
template <typename Edit>
juce::MemoryBlock withPluginXmlEdited(const juce::MemoryBlock& hostForm, Edit&& edit)
{
    const auto block = componentState(hostForm);
    auto xml = juce::AudioProcessor::getXmlFromBinary(block.getData(), (int) block.getSize());
    if (xml == nullptr)
        return {};
    edit(*xml);
    juce::MemoryBlock edited;
    juce::AudioProcessor::copyXmlToBinary(*xml, edited);
    return withComponentState(hostForm, edited);
}
