#include "HostSupport.h"

namespace orvane::host
{

bool describeBundle(const juce::File& bundle, juce::PluginDescription& description, juce::String& error)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, bundle.getFullPathName());
    if (found.isEmpty())
    {
        error = "no VST3 plug-in found in " + bundle.getFullPathName();
        return false;
    }
    description = *found.getFirst();
    return true;
}

std::unique_ptr<juce::AudioPluginInstance> loadBundle(const juce::File& bundle,
                                                      double sampleRate,
                                                      int blockSize,
                                                      juce::String& error)
{
    juce::PluginDescription description;
    if (! describeBundle(bundle, description, error))
        return nullptr;
    juce::VST3PluginFormat format;
    return format.createInstanceFromDescription(description, sampleRate, blockSize, error);
}

juce::AudioChannelSet channelSetNamed(const juce::String& layoutName)
{
    const auto name = layoutName.trim().toLowerCase();
    if (name == "mono") return juce::AudioChannelSet::mono();
    if (name == "stereo") return juce::AudioChannelSet::stereo();
    if (name == "5.1") return juce::AudioChannelSet::create5point1();
    if (name == "7.1") return juce::AudioChannelSet::create7point1();
    if (name == "7.1.2") return juce::AudioChannelSet::create7point1point2();
    if (name == "7.1.4") return juce::AudioChannelSet::create7point1point4();
    // Ambisonics fields: "ambix1" .. "ambix7".
    if (name.startsWith("ambix") && name.length() == 6)
    {
        const int order = name.getLastCharacter() - '0';
        if (order >= 1 && order <= 7)
            return juce::AudioChannelSet::ambisonic(order);
    }
    return {};
}

bool setLayout(juce::AudioPluginInstance& plugin, const juce::String& layoutName)
{
    const auto set = channelSetNamed(layoutName);
    if (set.isDisabled())
        return false;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(set);
    layout.outputBuses.add(set);
    return plugin.setBusesLayout(layout);
}

} // namespace orvane::host
