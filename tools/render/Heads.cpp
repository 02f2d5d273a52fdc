#include "Heads.h"

#include "Failure.h"
#include "HeadState.h"
#include "Options.h"

namespace orvane::render
{
namespace
{
// The framework's hosting wraps the plug-in's own state (its XML in the
// framework's binary form, maybe followed by the framework's own data) as
// base64 in the IComponent element of a VST3PluginState document.
struct WrappedState
{
    std::unique_ptr<juce::XmlElement> document;
    juce::XmlElement* component = nullptr;
    juce::MemoryBlock bytes;
    std::size_t ownLength = 0; // the plug-in's block at the start of bytes
};

WrappedState unwrap(juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock saved;
    plugin.getStateInformation(saved);
    WrappedState s;
    s.document = juce::AudioProcessor::getXmlFromBinary(saved.getData(), (int) saved.getSize());
    s.component = s.document != nullptr ? s.document->getChildByName("IComponent") : nullptr;
    if (s.component == nullptr || ! s.bytes.fromBase64Encoding(s.component->getAllSubText().trim()) || s.bytes.getSize() < 8)
        fail("the plug-in's state is not in the form this tool knows", hostError);
    const auto declared = (std::size_t) juce::ByteOrder::littleEndianInt(juce::addBytesToPointer(s.bytes.getData(), 4));
    s.ownLength = juce::jmin(s.bytes.getSize(), 8 + declared + 1);
    return s;
}

void rewrap(juce::AudioPluginInstance& plugin, WrappedState& s, const juce::XmlElement& own)
{
    juce::MemoryBlock bytes;
    juce::AudioProcessor::copyXmlToBinary(own, bytes);
    bytes.append(juce::addBytesToPointer(s.bytes.getData(), s.ownLength), s.bytes.getSize() - s.ownLength);
    s.component->deleteAllTextElements();
    s.component->addTextElement(bytes.toBase64Encoding());
    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary(*s.document, wrapped);
    plugin.setStateInformation(wrapped.getData(), (int) wrapped.getSize());
}
} // namespace

juce::String applyHead(juce::AudioPluginInstance& plugin, const juce::String& hrtf)
{
    std::shared_ptr<const LoadedHead> head;
    if (hrtf != "built-in")
    {
        juce::String message;
        head = readHeadFile(fileArgument(hrtf), message);
        if (head == nullptr)
            fail(message);
    }
    auto state = unwrap(plugin);
    auto own = juce::AudioProcessor::getXmlFromBinary(state.bytes.getData(), (int) state.ownLength);
    if (own == nullptr)
        fail("the plug-in's state is not in the form this tool knows", hostError);
    if (auto* previous = own->getChildByName(headstate::headType))
        own->removeChildElement(previous, true);
    if (head != nullptr)
        own->addChildElement(headstate::toTree(*head).createXml().release());
    rewrap(plugin, state, *own);
    return head != nullptr ? juce::String::fromUTF8(head->name.c_str()) : juce::String("built-in");
}

} // namespace orvane::render
