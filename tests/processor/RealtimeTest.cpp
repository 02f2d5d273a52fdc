#include "ProcessorFixture.h"

#include "../support/AllocationCounter.h"
#include "../support/TestTransport.h"

// The audio thread must never allocate: every allocation of the program is
// counted, and none may fall inside processBlock.

using RealtimeTest = ProcessorTest;

TEST_F(RealtimeTest, ProcessBlockNeverAllocates)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(juce::AudioChannelSet::create7point1point4());
    layout.outputBuses.add(juce::AudioChannelSet::create7point1point4());
    ASSERT_TRUE(processor.setBusesLayout(layout));
    processor.prepareToPlay(48000.0, 256);
    TestTransport transport;
    processor.setPlayHead(&transport);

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
        // The transport plays and stops, and locates now and then.
        transport.playing = (block / 25) % 2 == 0;
        transport.position = block % 90 == 0 ? random.nextInt(1 << 24) : transport.position + 256;
        for (int ch = 0; ch < 12; ++ch)
            for (int i = 0; i < 256; ++i)
                buffer.setSample(ch, i, random.nextFloat() - 0.5f);

        const auto before = orvane::testing::allocationCount();
        processor.processBlock(buffer, midi);
        ASSERT_EQ(orvane::testing::allocationCount() - before, 0u) << "block " << block;
    }

    // The counter works: an allocation is seen (kept through a volatile, so
    // the compiler cannot leave it out).
    const auto before = orvane::testing::allocationCount();
    int* volatile probe = new int(1);
    const auto after = orvane::testing::allocationCount();
    delete probe;
    EXPECT_EQ(after - before, 1u);
}
