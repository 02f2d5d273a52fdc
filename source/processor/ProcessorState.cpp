// Saving and restoring the whole plug-in through the host: the parameters,
// the A/B compare slots and the editor's size, as one line of XML wrapped in
// the framework's binary form ("VC2!", length, text, zero byte).
#include "PluginProcessor.h"

namespace
{
const juce::Identifier abType { "AB" };
const juce::Identifier uiExpandedProperty { "uiExpanded" };

// The framework's XML reader steps through text by UTF-8 sequence lengths
// and can be led past the end of the block by a malformed one, so the text
// is checked before anything reads it. Same framing rules as the reader:
// more than 8 bytes, the magic, a positive length, at most the bytes present.
bool holdsValidText(const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magic = 0x21324356; // "VC2!"
    if (data == nullptr || sizeInBytes <= 8
        || juce::ByteOrder::littleEndianInt(data) != magic)
        return false;
    const auto declared = (int) juce::ByteOrder::littleEndianInt(juce::addBytesToPointer(data, 4));
    if (declared <= 0)
        return false;
    const auto length = juce::jmin(declared, sizeInBytes - 8);
    return juce::CharPointer_UTF8::isValidString(static_cast<const char*>(data) + 8, length);
}
} // namespace

void ZellwinOrvaneTavrineProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();
    auto oldSlots = state.getChildWithName(abType);
    if (oldSlots.isValid())
        state.removeChild(oldSlots, nullptr);

    state.appendChild(compareSlots.captureAndSave(parameters), nullptr);
    state.setProperty(uiExpandedProperty, isUiExpanded(), nullptr);

    if (auto xml = state.createXml())
        copyXmlToBinary(*xml, destData);
}

void ZellwinOrvaneTavrineProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    // A damaged or foreign block changes nothing at all.
    if (! holdsValidText(data, sizeInBytes))
        return;
    const auto xml = getXmlFromBinary(data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName(parameters.state.getType().toString()))
        return;

    // The root is matched without regard to case; keep the tree's own type so
    // the next save writes the same root.
    juce::ValueTree loaded(parameters.state.getType());
    loaded.copyPropertiesAndChildrenFrom(juce::ValueTree::fromXml(*xml), nullptr);

    const auto slots = loaded.getChildWithName(abType).createCopy();
    setUiExpanded((bool) loaded.getProperty(uiExpandedProperty, false));
    loaded.removeChild(loaded.getChildWithName(abType), nullptr);

    parameters.replaceState(loaded);
    compareSlots.loadAndCapture(slots, parameters);

    // Re-arm the watchers with what was loaded: a project reopening on a
    // preset's name must not have that preset applied over its own values.
    readWatchers();
}
