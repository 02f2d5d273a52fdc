#include "Parameters.h"

#include "Failure.h"
#include "Options.h"
#include "ParameterTable.h"

#include <cmath>

namespace orvane::render
{
namespace
{
// Lets the plug-in's own timers run (its preset watcher ticks every 66 ms).
void pumpMessages(int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds); }

void applyPreset(juce::AudioPluginInstance& plugin, const ParameterEntry& entry, const juce::String& name)
{
    auto* preset = entry.parameter;
    const auto& names = entry.choices;
    const int index = names.indexOf(name, true);
    if (index < 0)
        fail("unknown preset '" + name + "' (presets: " + names.joinIntoString(", ") + ")");
    const auto exact = names[index];

    // The watcher applies a preset when the selection changes. Select
    // "Custom" first, so that a preset already selected is applied afresh.
    const float step = 1.0f / (float) (names.size() - 1);
    pumpMessages(150);
    preset->setValueNotifyingHost((float) (names.size() - 1) * step);
    pumpMessages(200);
    preset->setValueNotifyingHost((float) index * step);
    // Wait for the watcher's writes to show in the state (they do not when the
    // parameters already hold the preset), then for one more tick.
    juce::MemoryBlock selected, now;
    plugin.getStateInformation(selected);
    for (int waited = 0; waited < 2000; waited += 50)
    {
        pumpMessages(50);
        plugin.getStateInformation(now);
        if (now != selected)
            break;
    }
    pumpMessages(150);
    // Had the watcher not applied it, the parameters would not match the
    // preset and the watcher would have fallen back to "Custom".
    if (exact != "Custom" && currentText(*preset) != exact)
        fail("the plug-in did not apply preset '" + exact + "'", hostError);
}
} // namespace

// The VST3 client of the framework gives each parameter the hash of its
// string id as its VST3 id; the hosting side reports that number.
juce::AudioProcessorParameter* findParameter(juce::AudioPluginInstance& plugin, const juce::String& id)
{
    const auto vstId = juce::String(juce::VST3ClientExtensions::convertJuceParameterId(id, true));
    for (auto* p : plugin.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(p))
            if (hosted->getParameterID() == vstId)
                return p;
    return nullptr;
}

juce::String currentText(juce::AudioProcessorParameter& p) { return p.getText(p.getValue(), 64); }

bool rendersForHeadphones(juce::AudioPluginInstance& plugin, const juce::String& layoutName)
{
    auto* output = findParameter(plugin, "output");
    return layoutName == "stereo" && output != nullptr && currentText(*output) == "Headphones";
}

double currentPlain(juce::AudioProcessorParameter& p)
{
    double v = 0.0;
    return parseNumber(currentText(p).trim().upToFirstOccurrenceOf(" ", false, false), v) ? v : 0.0;
}

juce::MemoryBlock applySettings(juce::AudioPluginInstance& plugin, const juce::String& preset,
                                const std::vector<std::pair<juce::String, juce::String>>& sets)
{
    const auto entries = describeParameters(plugin);
    if (findParameter(plugin, "preset") == nullptr)
        fail("the plug-in does not expose the expected parameter ids", hostError);
    if (preset.isNotEmpty())
        applyPreset(plugin, findEntry(entries, "preset"), preset);
    for (const auto& [idOrName, value] : sets)
    {
        const auto& entry = findEntry(entries, idOrName);
        entry.parameter->setValueNotifyingHost(normalisedValueOf(entry, value));
    }
    // Let the preset watcher settle: its first tick names "Custom" when the
    // parameters match no preset, and a --set may leave the preset.
    pumpMessages(150);

    juce::MemoryBlock configured;
    plugin.getStateInformation(configured);
    return configured;
}

juce::MemoryBlock readStateFile(const juce::File& file)
{
    if (! file.existsAsFile())
        fail("state file '" + file.getFullPathName() + "' does not exist");
    juce::MemoryBlock block;
    if (! file.loadFileAsData(block))
        fail("cannot read state file '" + file.getFullPathName() + "'");
    const auto xml = juce::AudioProcessor::getXmlFromBinary(block.getData(), (int) block.getSize());
    if (xml == nullptr || ! xml->hasTagName("VST3PluginState") || xml->getChildByName("IComponent") == nullptr)
        fail("'" + file.getFullPathName() + "' is not a state saved by orvane-render --state-out");
    return block;
}

} // namespace orvane::render
