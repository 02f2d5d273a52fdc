#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The plug-in's state as a version before the parameter `id` existed saved
// it: no PARAM for it, nothing of it in either compare slot. What the host's
// format writes after the plug-in's text is kept.
inline juce::MemoryBlock withoutParameter(const juce::MemoryBlock& state, const juce::String& id)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary(state.getData(), (int) state.getSize());
    if (xml == nullptr)
        return {};
    for (auto* param = xml->getChildByName("PARAM"); param != nullptr;)
    {
        auto* next = param->getNextElementWithTagName("PARAM");
        if (param->getStringAttribute("id") == id)
            xml->removeChildElement(param, true);
        param = next;
    }
    if (auto* ab = xml->getChildByName("AB"))
        for (auto* slot : ab->getChildIterator())
            slot->removeAttribute(id);

    juce::MemoryBlock edited;
    juce::AudioProcessor::copyXmlToBinary(*xml, edited);
    const auto textEnd = 9 + (std::size_t) juce::ByteOrder::littleEndianInt((const char*) state.getData() + 4);
    if (textEnd < state.getSize())
        edited.append((const char*) state.getData() + textEnd, state.getSize() - textEnd);
    return edited;
}
