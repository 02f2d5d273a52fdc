#include "EditorTestSupport.h"

using edtest::EditorTest;

// Hosts open and close the window while audio runs. The editor only reads
// atomics and writes parameters, so the audio thread keeps going throughout.
TEST_F(EditorTest, OpeningAndClosingWhileAudioRunsIsSafe)
{
    makeProcessor(5);
    edtest::AudioThread audio(*processor);

    for (int round = 0; round < 50; ++round)
    {
        auto& ed = open(round % 2 == 0);
        ed.selectPage(round % 3);
        if (round % 5 == 0)
            ed.setDetail(! ed.isDetail());
        const int before = audio.blocks();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(2 * ZellwinOrvaneTavrineEditor::timerPeriodMs);
        (void) render();
        EXPECT_TRUE(testsupport::runMessageLoopUntil([&] { return audio.blocks() > before; }))
            << "audio kept running while the window was open, round " << round;
        close();
    }

    EXPECT_EQ(processor->getActiveEditor(), nullptr);
}
