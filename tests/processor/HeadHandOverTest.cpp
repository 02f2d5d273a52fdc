#include "ProcessorFixture.h"

#include "../support/BuiltInHeadCopy.h"

#include <chrono>
#include <cmath>
#include <thread>

// How a head reaches the engine, from whichever thread asks for it: the last
// head asked for wins, a renderer is built only where it can be used, and
// never while prepare's lock is held.

namespace
{
using Clock = std::chrono::steady_clock;

// The built-in set with its ears swapped, as a loaded head: its right ear
// hears what the built-in left ear does.
std::shared_ptr<LoadedHead> swappedHead(double sampleRate = 44100.0)
{
    return orvane::testing::builtInHeadCopy("Swapped KEMAR", true, sampleRate);
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}
} // namespace

class HeadHandOverTest : public ProcessorTest
{
protected:
    static juce::MemoryBlock projectWith(std::shared_ptr<const LoadedHead> head)
    {
        ZellwinOrvaneTavrineProcessor other;
        other.useHead(std::move(head));
        juce::MemoryBlock block;
        other.getStateInformation(block);
        return block;
    }
};

// A project opened (or undone to, or reloaded) while a file is still being
// read for the head before: the file, once read, does not replace the
// project's head.
TEST_F(HeadHandOverTest, AStateLoadedWhileAFileIsReadKeepsItsOwnHead)
{
    const juce::File kemar(ORVANE_KEMAR_SOFA);
    juce::String message;
    const auto readStart = Clock::now();
    ASSERT_NE(readHeadFile(kemar, message), nullptr) << message;
    const double readSeconds = secondsSince(readStart);

    const auto own = swappedHead();
    for (const auto& head : { std::shared_ptr<const LoadedHead>(own), std::shared_ptr<const LoadedHead>() })
    {
        const auto project = projectWith(head);
        processor.loadHeadFile(kemar);
        ASSERT_TRUE(processor.isLoadingHead());
        processor.setStateInformation(project.getData(), (int) project.getSize());
        EXPECT_FALSE(processor.isLoadingHead()) << "nothing is being read for the head in use";

        // Long enough for the file's read to finish and its result to reach
        // the message thread, three times over.
        const auto waitStart = Clock::now();
        while (secondsSince(waitStart) < 0.2 + 3.0 * readSeconds)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        const auto inUse = processor.currentHead();
        EXPECT_EQ(inUse == nullptr ? std::string("the built-in head") : inUse->name,
                  head == nullptr ? std::string("the built-in head") : head->name);
        EXPECT_TRUE(processor.headStatus().isEmpty());
    }
}

// On a track the host has made other than stereo, no renderer is built for
// the rate of the last stereo prepare; the next stereo prepare renders the
// head at its own rate.
TEST_F(HeadHandOverTest, AHeadTakenOffAStereoTrackWaitsForTheNextStereoPrepare)
{
    processor.prepareToPlay(44100.0, 512);
    processor.releaseResources();
    const auto surround = juce::AudioChannelSet::create5point1();
    ASSERT_TRUE(processor.setChannelLayoutOfBus(true, 0, surround) && processor.setChannelLayoutOfBus(false, 0, surround));
    processor.useHead(swappedHead());
    EXPECT_TRUE(processor.engine.headTaken()) << "nothing offered to the engine";

    const auto stereo = juce::AudioChannelSet::stereo();
    ASSERT_TRUE(processor.setChannelLayoutOfBus(true, 0, stereo) && processor.setChannelLayoutOfBus(false, 0, stereo));
    const auto [left, right] = earsOfALeftTap(48000.0);
    EXPECT_GT(right, 2.0 * left) << "the head, at 48 kHz (the built-in one hears the left)";
}

// The renderer for a new head is designed with the head's lock free, so a
// prepare on another thread never waits for it: the lock is held only for
// moments while heads are taken one after another on another thread.
TEST_F(HeadHandOverTest, AHeadIsDesignedWithItsLockFree)
{
    processor.prepareToPlay(48000.0, 512); // the head, at 44.1 kHz, is resampled: a long design
    const std::shared_ptr<const LoadedHead> heads[] { swappedHead(), swappedHead(48000.0) };
    constexpr int takes = 24;
    std::atomic<bool> done { false };
    double takeSeconds = 0.0;
    std::thread asker([&] {
        const auto start = Clock::now();
        for (int k = 0; k < takes; ++k)
            processor.useHead(heads[k % 2]);
        takeSeconds = secondsSince(start) / takes;
        done = true;
    });

    // The longest the lock was seen held without a break.
    double longestHeld = 0.0;
    auto heldSince = Clock::now();
    bool held = false;
    while (! done)
    {
        const bool free = processor.headLockIsFreeForTest();
        if (! free && ! held)
            heldSince = Clock::now();
        held = ! free;
        if (held)
            longestHeld = std::max(longestHeld, secondsSince(heldSince));
    }
    asker.join();
    RecordProperty("takeMicroseconds", (int) (1.0e6 * takeSeconds));
    RecordProperty("longestHeldMicroseconds", (int) (1.0e6 * longestHeld));
    EXPECT_LT(longestHeld, 0.25 * takeSeconds) << "a head takes " << 1.0e3 * takeSeconds << " ms";
}
