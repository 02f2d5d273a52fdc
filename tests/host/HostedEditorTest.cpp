#include "HostFixture.h"
#include "../support/MessageLoop.h"
#include "../support/X11Display.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
void fillQuietNoise(juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample(ch, i, random.nextFloat() - 0.5f);
}

bool allFinite(const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite(buffer.getSample(ch, i)))
                return false;
    return true;
}

void runMessageLoop(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}
} // namespace

// The plug-in's window as a host shows it: asked for through the bundle's
// editor interface and embedded in a host window on the real display, while
// an audio thread processes two instances and automation moves their
// parameters. Opened and closed again and again, both instances' windows at
// once, as users and validation hosts do.
TEST_F(HostedPlugin, EditorsOpenAndCloseWhileAudioAndAutomationRun)
{
    prepare("7.1.4");
    juce::String error;
    auto second = orvane::host::loadBundle(bundle(), 48000.0, 512, error);
    ASSERT_NE(second, nullptr) << error;
    ASSERT_TRUE(orvane::host::setLayout(*second, "stereo"));
    second->prepareToPlay(48000.0, 512);
    juce::AudioPluginInstance* instances[] { plugin.get(), second.get() };

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> finite { true };
    std::thread audio([&] {
        juce::AudioBuffer<float> surround(12, 512), stereo(2, 512);
        juce::MidiBuffer midi;
        juce::Random random(5);
        while (running)
        {
            fillQuietNoise(surround, random);
            fillQuietNoise(stereo, random);
            plugin->processBlock(surround, midi);
            second->processBlock(stereo, midi);
            if (! allFinite(surround) || ! allFinite(stereo))
                finite = false;
            ++blocks;
        }
    });
    // Stops the audio thread however the test ends.
    struct StopAudio
    {
        std::atomic<bool>& running;
        std::thread& audio;
        ~StopAudio()
        {
            running = false;
            if (audio.joinable())
                audio.join();
        }
    } stopAudio { running, audio };

    juce::Random random(9);
    for (int round = 0; round < 6; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editors[2];
        for (int k = 0; k < 2; ++k)
        {
            editors[k].reset(instances[k]->createEditorIfNeeded());
            ASSERT_NE(editors[k], nullptr) << "round " << round;
            editors[k]->setTopLeftPosition(20, 20 + 500 * k); // side by side, so both can be seen
            editors[k]->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
            editors[k]->setVisible(true);
        }
        const int before = blocks.load();
        for (int step = 0; step < 5; ++step)
        {
            for (auto* instance : instances)
            {
                auto& params = instance->getParameters();
                for (int n = 0; n < 6; ++n)
                    params[random.nextInt(params.size())]->setValueNotifyingHost(random.nextFloat());
            }
            runMessageLoop(40);
        }
        for (int k = 0; k < 2; ++k)
        {
            EXPECT_GT(editors[k]->getWidth(), 100);
            EXPECT_GT(editors[k]->getHeight(), 100);
            if (round == 0)
            {
                // The plug-in draws its own window inside the host's: dozens
                // of colours, where an empty host window has one.
                const auto picture = screenPicture(*editors[k], "hosted-editor-" + juce::String(k + 1));
                EXPECT_GT(distinctColours(picture), 20) << "instance " << k + 1;
            }
        }
        EXPECT_TRUE(testsupport::runMessageLoopUntil([&] { return blocks.load() > before; }))
            << "audio kept running with the windows open, round " << round;
        for (auto& editor : editors)
            editor.reset();
        runMessageLoop(20);
        EXPECT_EQ(plugin->getActiveEditor(), nullptr);
    }

    running = false;
    audio.join();
    EXPECT_TRUE(finite.load());
    second->releaseResources();
}
