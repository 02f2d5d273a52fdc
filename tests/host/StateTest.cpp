#include "HostFixture.h"

// The saved state as a host stores it in a project, and what a reopened
// project gets back.

namespace
{
// The plug-in's own block, as the VST3 component handed it to the host (the
// hosting side wraps it in its own XML).
juce::MemoryBlock componentState(juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostForm;
    plugin.getStateInformation(hostForm);
    juce::MemoryBlock component;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary(hostForm.getData(), (int) hostForm.getSize()))
        if (auto* element = xml->getChildByName("IComponent"))
            component.fromBase64Encoding(element->getAllSubText());
    return component;
}
} // namespace

TEST_F(HostedPlugin, SavedStateReloadsIntoAFreshInstance)
{
    setByText(parameter("Dry / Wet"), "62.5");
    setByText(parameter("CH3 Time"), "1234.5");
    setByText(parameter("Mode"), "PARTICLES");
    setByText(parameter("Tap9 On"), "On");
    setByText(parameter("Particle Count"), "77");
    setByText(parameter("Output"), "Headphones");

    const auto block = componentState(*plugin);
    ASSERT_GT(block.getSize(), 9u);
    EXPECT_EQ(juce::String((const char*) block.getData(), 4), "VC2!");
    const auto length = (int) juce::ByteOrder::littleEndianInt((const char*) block.getData() + 4);
    ASSERT_LE(length + 9, (int) block.getSize());
    const auto text = juce::String::fromUTF8((const char*) block.getData() + 8, length);
    EXPECT_TRUE(text.startsWith("<?xml"));
    EXPECT_FALSE(text.containsChar('\n')) << "one line of XML";
    EXPECT_TRUE(text.contains("<AB active=\"0\"><SLOT index=\"0\" valid=\"1\"")) << text.getLastCharacters(300);

    juce::MemoryBlock saved;
    plugin->getStateInformation(saved);
    juce::String error;
    auto fresh = orvane::host::loadBundle(bundle(), 48000.0, 512, error);
    ASSERT_NE(fresh, nullptr) << error;
    fresh->setStateInformation(saved.getData(), (int) saved.getSize());

    const auto& a = plugin->getParameters();
    const auto& b = fresh->getParameters();
    for (int i = 0; i < 264; ++i) // every parameter but the host's bypass
        EXPECT_FLOAT_EQ(b[i]->getValue(), a[i]->getValue()) << a[i]->getName(64);

    EXPECT_EQ(componentState(*fresh), block) << "slots, flags, entries and editor size come back unchanged";
}
