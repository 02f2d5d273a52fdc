/*
 * Unwraps the plug-in's own XML from a saved host state and can put another in its place. read
 * fills the members for both constructors, and giveBack rebuilds the wrapper from them, so it
 * needs a state that read could parse.
 */
#include "PluginState.h"

#include "Failure.h"

namespace orvane::render
{

PluginState::PluginState(juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock saved;
    plugin.getStateInformation(saved);
    read(saved);
    if (ownXml == nullptr)
        fail("the plug-in's state is not in the form this tool knows", hostError);
}

PluginState::PluginState(const juce::MemoryBlock& saved) { read(saved); }

void PluginState::read(const juce::MemoryBlock& saved)
{
    document = juce::AudioProcessor::getXmlFromBinary(saved.getData(), (int) saved.getSize());
    component = document != nullptr ? document->getChildByName("IComponent") : nullptr;
    if (component == nullptr || ! bytes.fromBase64Encoding(component->getAllSubText().trim()) || bytes.getSize() < 8)
        return;
    // Bytes 4 to 7 hold the XML's length; 8 header bytes and a closing zero surround it. With 100
    // declared, ownLength is 109.
    const auto declared = (std::size_t) juce::ByteOrder::littleEndianInt(juce::addBytesToPointer(bytes.getData(), 4));
    ownLength = juce::jmin(bytes.getSize(), 8 + declared + 1);
    ownXml = juce::AudioProcessor::getXmlFromBinary(bytes.getData(), (int) ownLength);
}

void PluginState::giveBack(juce::AudioPluginInstance& plugin, const juce::XmlElement& replacement)
{
    juce::MemoryBlock own;
    juce::AudioProcessor::copyXmlToBinary(replacement, own);
    // Bytes after the old XML block are carried over unchanged.
    own.append(juce::addBytesToPointer(bytes.getData(), ownLength), bytes.getSize() - ownLength);
    component->deleteAllTextElements();
    component->addTextElement(own.toBase64Encoding());
    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary(*document, wrapped);
    plugin.setStateInformation(wrapped.getData(), (int) wrapped.getSize());
}

} // namespace orvane::render
