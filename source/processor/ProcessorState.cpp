// Saving and restoring the whole plug-in through the host: the parameters,
// the A/B compare slots, the editor's size, the head and the head tracker's
// settings, as one line of XML wrapped in the framework's binary form
// ("VC2!", length, text, zero byte).
#include "PluginProcessor.h"
#include "TrackerState.h"

#include <set>
#include <vector>

namespace
{
const juce::Identifier abType { "AB" };
const juce::Identifier uiExpandedProperty { "uiExpanded" };

// Strict UTF-8: every multi-byte sequence complete, inside the text, and
// made of a legal lead byte and continuation bytes.
bool isStrictUtf8(const unsigned char* text, int length)
{
    for (int i = 0; i < length;)
    {
        const unsigned char lead = text[i];
        const int extra = lead < 0x80                  ? 0
                          : (lead >= 0xc2 && lead <= 0xdf) ? 1
                          : (lead >= 0xe0 && lead <= 0xef) ? 2
                          : (lead >= 0xf0 && lead <= 0xf4) ? 3
                                                           : -1;
        if (extra < 0 || i + extra >= length)
            return false;
        for (int k = 1; k <= extra; ++k)
            if ((text[i + k] & 0xc0) != 0x80)
                return false;
        i += extra + 1;
    }
    return true;
}

// The framework's XML reader steps through text by UTF-8 sequence lengths
// and is led past the end of the block by a malformed one, so the text is
// checked before anything reads it. Same framing rules as the reader: more
// than 8 bytes, the magic, a positive length, at most the bytes present.
bool holdsValidText(const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magic = 0x21324356; // "VC2!"
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt(data) != magic)
        return false;
    const auto declared = (int) juce::ByteOrder::littleEndianInt(juce::addBytesToPointer(data, 4));
    if (declared <= 0)
        return false;
    const auto length = juce::jmin(declared, sizeInBytes - 8);
    return isStrictUtf8(static_cast<const unsigned char*>(data) + 8, length);
}

// The parameters a state says nothing of (saved before they existed): the
// tree would leave them as they are, so a project opened in a running
// instance would take whatever that instance had.
std::vector<juce::RangedAudioParameter*> parametersMissingFrom(const juce::ValueTree& state,
                                                               const juce::Array<juce::AudioProcessorParameter*>& all)
{
    static const juce::Identifier idProperty { "id" };
    std::set<juce::String> present;
    for (const auto& child : state)
        present.insert(child.getProperty(idProperty).toString());
    std::vector<juce::RangedAudioParameter*> missing;
    for (auto* parameter : all)
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter))
            if (present.count(ranged->paramID) == 0)
                missing.push_back(ranged);
    return missing;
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
    if (const auto loaded = currentHead())
        state.appendChild(headstate::toTree(*loaded), nullptr);
    state.appendChild(trackerstate::toTree(tracker.settings()), nullptr);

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
    // A state without a head (or saved before heads could be loaded) opens
    // on the built-in one; a file still being read for the head before is
    // not put to use over it.
    const auto savedHead = loaded.getChildWithName(headstate::headType).createCopy();
    loaded.removeChild(loaded.getChildWithName(headstate::headType), nullptr);
    // A state saved before head tracking opens with it off.
    const auto savedTracker = trackerstate::fromTree(loaded.getChildWithName(trackerstate::trackerType));
    loaded.removeChild(loaded.getChildWithName(trackerstate::trackerType), nullptr);
    const int headRequest = askForHead(false);
    const auto missing = parametersMissingFrom(loaded, getParameters());

    {
        const juce::ScopedLock lock(watcherLock);
        catchUpTreeValues();
        parameters.replaceState(loaded);
        // As a fresh instance has them, through the same call.
        for (auto* parameter : missing)
            parameter->setValueNotifyingHost(parameter->getDefaultValue());
        compareSlots.loadAndCapture(slots, parameters);

        // Re-arm the watchers with what was loaded: a project reopening on a
        // preset's name must not have that preset applied over its own values.
        readWatchers();
    }
    takeHead(headRequest, headstate::fromTree(savedHead));
    tracker.configure(savedTracker);
}
