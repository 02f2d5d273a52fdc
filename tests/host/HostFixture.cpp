#include "HostFixture.h"

juce::File HostedPlugin::bundle() { return juce::File(ORVANE_BUNDLE_PATH); }

void HostedPlugin::SetUp()
{
    juce::String error;
    plugin = orvane::host::loadBundle(bundle(), 48000.0, 512, error);
    ASSERT_NE(plugin, nullptr) << error;
}

void HostedPlugin::TearDown()
{
    if (plugin != nullptr)
        plugin->releaseResources();
    plugin.reset();
}

void HostedPlugin::prepare(const juce::String& layout, double sampleRate, int blockSize)
{
    ASSERT_TRUE(orvane::host::setLayout(*plugin, layout)) << layout;
    plugin->setRateAndBufferSizeDetails(sampleRate, blockSize);
    plugin->prepareToPlay(sampleRate, blockSize);
}

int HostedPlugin::parameterIndex(const juce::String& name) const
{
    const auto& params = plugin->getParameters();
    for (int i = 0; i < params.size(); ++i)
        if (params[i]->getName(256) == name)
            return i;
    return -1;
}

juce::AudioProcessorParameter& HostedPlugin::parameter(const juce::String& name) const
{
    const int index = parameterIndex(name);
    jassert(index >= 0);
    return *plugin->getParameters()[index];
}

void HostedPlugin::setPlain(const juce::String& name, float normalisedValue)
{
    parameter(name).setValueNotifyingHost(normalisedValue);
}
