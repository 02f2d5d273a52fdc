// Saving and restoring the whole plug-in through the host: the parameters,
// the A/B compare slots and the editor's size, as one line of XML wrapped in
// the framework's binary form ("VC2!", length, text, zero byte).
#include "PluginProcessor.h"

namespace
{
const juce::Identifier abType { "AB" };
const juce::Identifier uiExpandedProperty { "uiExpanded" };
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
