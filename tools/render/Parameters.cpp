#include "Parameters.h"

#include "Failure.h"
#include "Options.h"

#include <cmath>

namespace orvane::render
{
namespace
{
// "450 ms" -> 450; false for texts that do not start with a number followed by
// the end or a blank ("-inf", "1/4", "TAPS").
bool leadingNumber(const juce::String& text, double& value)
{
    const auto head = text.trim().upToFirstOccurrenceOf(" ", false, false);
    return parseNumber(head, value);
}

juce::StringArray choiceNames(juce::AudioProcessorParameter& p)
{
    juce::StringArray names;
    const int steps = p.getNumSteps();
    if (steps >= 2 && steps <= 64)
        for (int k = 0; k < steps; ++k)
            names.addIfNotAlreadyThere(p.getText((float) k / (float) (steps - 1), 64));
    return names;
}

void setParameter(juce::AudioPluginInstance& plugin, const juce::String& id, juce::String text)
{
    auto* p = findParameter(plugin, id);
    if (p == nullptr)
        fail("unknown parameter id '" + id + "'");

    const auto lowText = p->getText(0.0f, 64), highText = p->getText(1.0f, 64);
    if (lowText == "Off" && highText == "On")
    {
        if (text == "1" || text.equalsIgnoreCase("true")) text = "On";
        if (text == "0" || text.equalsIgnoreCase("false")) text = "Off";
    }
    double low = 0.0, high = 0.0, number = 0.0;
    const bool numericHigh = leadingNumber(highText, high);
    const bool numericLow = leadingNumber(lowText, low);
    const bool numericParameter = numericHigh && (numericLow || lowText == "-inf");

    if (numericParameter)
    {
        if (! parseNumber(text, number))
            fail("invalid value '" + text + "' for " + id + ": expected a number from " + lowText + " to " + highText);
        const double slack = 1e-6 * juce::jmax(1.0, std::abs(high));
        if (number > high + slack || (numericLow && number < low - slack))
            fail("value " + text + " is out of range for " + id + " (" + lowText + " to " + highText + ")");
        p->setValueNotifyingHost(p->getValueForText(text));
        return;
    }

    // A choice or a switch, by its name in any case ("taps", "On").
    const auto names = choiceNames(*p);
    const int index = names.indexOf(text, true);
    if (index < 0)
        fail("invalid value '" + text + "' for " + id + ": expected one of " + names.joinIntoString(", "));
    p->setValueNotifyingHost(p->getValueForText(names[index]));
}

// Lets the plug-in's own timers run (its preset watcher ticks every 66 ms).
void pumpMessages(int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds); }

void applyPreset(juce::AudioPluginInstance& plugin, const juce::String& name)
{
    auto* preset = findParameter(plugin, "preset");
    if (preset == nullptr)
        fail("the plug-in has no 'preset' parameter", hostError);
    const auto names = choiceNames(*preset);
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
    return leadingNumber(currentText(p), v) ? v : 0.0;
}

juce::MemoryBlock applySettings(juce::AudioPluginInstance& plugin, const juce::String& preset,
                                const std::vector<std::pair<juce::String, juce::String>>& sets)
{
    if (findParameter(plugin, "preset") == nullptr)
        fail("the plug-in does not expose the expected parameter ids", hostError);
    if (preset.isNotEmpty())
        applyPreset(plugin, preset);
    for (const auto& [id, value] : sets)
        setParameter(plugin, id, value);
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
