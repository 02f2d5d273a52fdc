#include "EditorTestSupport.h"

#include <atomic>
#include <thread>

using edtest::EditorTest;

// Hosts open and close the window while audio runs. The editor only reads
// atomics and writes parameters, so the audio thread keeps going throughout.
TEST_F(EditorTest, OpeningAndClosingWhileAudioRunsIsSafe)
{
    makeProcessor(5);
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };

    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(12, 256);
        juce::MidiBuffer midi;
        juce::Random random(7);
        while (running)
        {
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample(c, i, random.nextFloat() * 0.2f - 0.1f);
            processor->processBlock(buffer, midi);
            ++blocks;
        }
    });

    for (int round = 0; round < 50; ++round)
    {
        auto& ed = open(round % 2 == 0);
        ed.selectPage(round % 3);
        if (round % 5 == 0)
            ed.setDetail(! ed.isDetail());
        const int before = blocks.load();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(2 * ZellwinOrvaneTavrineEditor::timerPeriodMs);
        (void) render();
        EXPECT_GT(blocks.load(), before) << "audio kept running while the window was open, round " << round;
        close();
    }

    running = false;
    audio.join();
    EXPECT_EQ(processor->getActiveEditor(), nullptr);
}
