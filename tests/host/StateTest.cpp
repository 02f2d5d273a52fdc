#include "HostFixture.h"
#include "../support/ComponentState.h"
#include "../support/OlderState.h"

// The saved state as a host stores it in a project, and what a reopened
// project gets back.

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

// A project saved before a parameter existed, opened in an instance where
// that parameter was set otherwise: the parameter opens at its default, and
// the instance renders exactly as a fresh one given the same project.
TEST_F(HostedPlugin, AParameterAStateLacksOpensAtItsDefaultWhateverTheInstanceHad)
{
    struct Case
    {
        const char* name;
        const char* id;
        const char* setOtherwise;
    };
    const Case cases[] {
        { "Dry / Wet", "dryWet", "90" },   // a float
        { "Mode", "mode", "PARTICLES" },   // a choice
        { "Kill Wet", "kill", "On" },      // a switch
    };
    setByText(parameter("CH3 Time"), "1234.5");
    setByText(parameter("Tap2 Azimuth"), "-60");
    const auto saved = componentState(*plugin);
    const auto input = impulse(2, 48000, 0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto project = withComponentState(*plugin, withoutParameter(saved, c.id));
        ASSERT_GT(project.getSize(), 0u);
        auto open = [&](bool setOtherwise) {
            juce::String error;
            auto instance = orvane::host::loadBundle(bundle(), 48000.0, 512, error);
            EXPECT_NE(instance, nullptr) << error;
            if (instance == nullptr)
                return instance;
            // Running: the host hands a parameter's change over with the
            // next block.
            instance->prepareToPlay(48000.0, 512);
            if (setOtherwise)
                setByText(*instance->getParameters()[parameterIndex(c.name)], c.setOtherwise);
            render(*instance, juce::AudioBuffer<float>(2, 512), 512);
            instance->setStateInformation(project.getData(), (int) project.getSize());
            // Started again, as on opening a project: a running instance
            // would otherwise glide from its old mix to the project's.
            instance->releaseResources();
            instance->prepareToPlay(48000.0, 512);
            return instance;
        };
        auto running = open(true);
        auto fresh = open(false);
        ASSERT_TRUE(running != nullptr && fresh != nullptr);

        const int index = parameterIndex(c.name);
        auto& p = *running->getParameters()[index];
        EXPECT_EQ(p.getValue(), p.getDefaultValue()) << p.getText(p.getValue(), 64);
        const int ch3 = parameterIndex("CH3 Time");
        EXPECT_EQ(running->getParameters()[ch3]->getValue(), plugin->getParameters()[ch3]->getValue())
            << "the rest of the project's settings";
        for (int i = 0; i < running->getParameters().size(); ++i)
            EXPECT_EQ(running->getParameters()[i]->getValue(), fresh->getParameters()[i]->getValue())
                << running->getParameters()[i]->getName(64);

        const auto heard = render(*running, input, 512);
        const auto expected = render(*fresh, input, 512);
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_TRUE(std::equal(heard.getReadPointer(ch), heard.getReadPointer(ch) + heard.getNumSamples(),
                                   expected.getReadPointer(ch)))
                << "channel " << ch;
        running->releaseResources();
        fresh->releaseResources();
    }
}
