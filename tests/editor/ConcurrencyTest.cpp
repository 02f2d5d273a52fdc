#include "EditorTestSupport.h"

#include <atomic>
#include <chrono>
#include <thread>

using edtest::EditorTest;

// A session's three threads at once. The audio thread processes; the message
// thread does what automation and the user do (parameter changes, the
// timers, the window opened and closed, A, B and COPY pressed); a host
// thread saves and loads the state, as hosts do for autosave and undo, and
// writes automation of its own.
// Built with ThreadSanitizer (scripts/sanitize.sh thread) any data race
// among them is reported; in every build they must neither crash nor stall
// one another.
TEST_F(EditorTest, AudioUserAndHostThreadsRunTogether)
{
    makeProcessor(5);
    std::atomic<bool> running { true };
    std::atomic<int> roundTrips { 0 };
    edtest::AudioThread audio(*processor);

    std::thread host([&] {
        juce::MemoryBlock saved;
        juce::Random hostRandom(13);
        auto& hostParams = processor->getParameters();
        while (running)
        {
            processor->getStateInformation(saved);
            processor->setStateInformation(saved.getData(), (int) saved.getSize());
            // Some hosts also write automation from their own threads.
            for (int k = 0; k < 4; ++k)
                hostParams[hostRandom.nextInt(hostParams.size())]->setValueNotifyingHost(hostRandom.nextFloat());
            ++roundTrips;
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    });

    juce::Random random(11);
    auto& params = processor->getParameters();
    auto automate = [&] {
        for (int k = 0; k < 8; ++k)
            params[random.nextInt(params.size())]->setValueNotifyingHost(random.nextFloat());
    };

    for (int round = 0; round < 24; ++round)
    {
        auto& ed = open(round % 2 == 0);
        automate();
        click(round % 2 == 0 ? ed.topBar.slotB : ed.topBar.slotA);
        automate();
        click(ed.topBar.copyButton);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(2 * ZellwinOrvaneTavrineEditor::timerPeriodMs);
        (void) render();
        close();

        // With the window closed the processor's own timer still runs.
        automate();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(ZellwinOrvaneTavrineProcessor::timerPeriodMs);
    }

    running = false;
    host.join();
    EXPECT_GT(audio.blocks(), 24);
    EXPECT_GT(roundTrips.load(), 24);
}

// Not a test of the plug-in: a plain data race, run on purpose by
// scripts/sanitize.sh to show ThreadSanitizer is watching. Disabled
// everywhere else.
TEST(SanitizerSelfCheck, DISABLED_UnsynchronisedWritesFromTwoThreads)
{
    static int shared = 0;
    std::thread other([] { shared = 1; });
    shared = 2;
    other.join();
    EXPECT_NE(shared, 0);
}
