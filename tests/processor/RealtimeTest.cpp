#include "ProcessorFixture.h"

#include <atomic>
#include <cstdlib>
#include <new>

// The audio thread must never allocate: a counting global allocator that is
// armed only around processBlock catches any heap use there.
namespace
{
std::atomic<bool> counting { false };
std::atomic<int> allocations { 0 };

void* countedAlloc(std::size_t size)
{
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size) { return countedAlloc(size); }
void* operator new[](std::size_t size) { return countedAlloc(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try { return countedAlloc(size); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try { return countedAlloc(size); } catch (...) { return nullptr; }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

using RealtimeTest = ProcessorTest;

TEST_F(RealtimeTest, ProcessBlockNeverAllocates)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(juce::AudioChannelSet::create7point1point4());
    layout.outputBuses.add(juce::AudioChannelSet::create7point1point4());
    ASSERT_TRUE(processor.setBusesLayout(layout));
    processor.prepareToPlay(48000.0, 256);

    juce::AudioBuffer<float> buffer(12, 256);
    juce::MidiBuffer midi;
    juce::Random random(3);
    auto& params = processor.getParameters();

    for (int block = 0; block < 600; ++block)
    {
        // Between blocks, as automation would: every kind of parameter, and
        // the three modes in turn.
        processor.setParameterPlain("mode", (float) ((block / 50) % 3));
        for (int n = 0; n < 12; ++n)
            params[random.nextInt(params.size())]->setValueNotifyingHost(random.nextFloat());
        for (const char* id : { "tempoSync", "linkAll", "bypass", "kill", "dopplerFree", "wallSnap" })
            if (random.nextInt(8) == 0)
                processor.setParameterPlain(id, (float) random.nextInt(2));
        for (int ch = 0; ch < 12; ++ch)
            for (int i = 0; i < 256; ++i)
                buffer.setSample(ch, i, random.nextFloat() - 0.5f);

        counting = true;
        processor.processBlock(buffer, midi);
        counting = false;
        ASSERT_EQ(allocations.load(), 0) << "block " << block;
    }

    // The counter works: an allocation while armed is seen.
    counting = true;
    auto* probe = new int(1);
    counting = false;
    delete probe;
    EXPECT_EQ(allocations.exchange(0), 1);
}
