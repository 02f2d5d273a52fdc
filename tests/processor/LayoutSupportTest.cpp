/*
 * Checks how the processor maps the host's channel sets to the engine's layout numbers, and what
 * it does with them. Kinds 0 to 5 are the speaker layouts from mono to 7.1.4, ambisonic fields
 * have kinds of their own, and whatever fits nothing counts as stereo, kind 1. That fallback is no
 * promise of support: 5.0 maps to stereo but is refused as a bus layout. The remaining tests
 * compare speaker names with buffer order, pin down the processor's fixed answers to the host, and
 * run audio through buffers wider or narrower than the layout.
 */
#include "Layouts.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

using Set = juce::AudioChannelSet;
using Processor = ZellwinOrvaneTavrineProcessor;

TEST(LayoutSupport, LayoutKindOf)
{
    struct Case { Set set; int kind; };
    // A set that matches no layout exactly is judged by its size: 8, 10 and 12 channels give kinds
    // 3, 4 and 5, other sizes here give 1. Third-order ambisonics also has sixteen channels, (3 +
    // 1) squared, so a field is recognised by its channel types and not by their number.
    const Case cases[] {
        { Set::mono(), 0 }, { Set::stereo(), 1 }, { Set::create5point1(), 2 }, { Set::create7point1(), 3 },
        { Set::create7point1point2(), 4 }, { Set::create7point1point4(), 5 },
        { Set(), 1 },                                                   // empty set
        { Set::create7point0point2(), 1 },                              // nine channels
        { Set::discreteChannels(10), 4 },                               // ten channels, not 7.1.2
        { Set::discreteChannels(12), 5 },
        { Set::discreteChannels(8), 3 },
        { Set::discreteChannels(3), 1 },
        { Set::create5point0(), 1 },
        { Set::ambisonic(1), orvane::ambisonic1 }, { Set::ambisonic(3), orvane::ambisonicLayout(3) },
        { Set::ambisonic(7), orvane::ambisonic7 },
        { Set::discreteChannels(16), 1 },                               // sixteen channels, not a field
    };
    for (const auto& c : cases)
        EXPECT_EQ(Processor::layoutKindOf(c.set), c.kind) << c.set.getDescription() << " " << c.set.size();

    Set surrounds;
    surrounds.addChannel(Set::leftSurround);
    surrounds.addChannel(Set::rightSurround);
    EXPECT_EQ(Processor::layoutKindOf(surrounds), 1);
}

// The engine's speaker table must name the channel the host's buffer really
// carries at each index; a mismatch would play echoes from the wrong speaker.
TEST(LayoutSupport, SpeakerTableMatchesTheBufferOrder)
{
    // Keyed by channel type, not position, so the expected name follows the order JUCE gives the
    // channels. at() throws for a type missing here, which fails the test.
    const std::map<Set::ChannelType, juce::String> names {
        { Set::centre, "C" }, { Set::left, "L" }, { Set::right, "R" }, { Set::LFE, "LFE" },
        { Set::leftSurround, "Ls" }, { Set::rightSurround, "Rs" }, { Set::leftSurroundSide, "Lss" },
        { Set::rightSurroundSide, "Rss" }, { Set::leftSurroundRear, "Lrs" }, { Set::rightSurroundRear, "Rrs" },
        { Set::topSideLeft, "Lts" }, { Set::topSideRight, "Rts" }, { Set::topFrontLeft, "Ltf" },
        { Set::topFrontRight, "Rtf" }, { Set::topRearLeft, "Ltr" }, { Set::topRearRight, "Rtr" },
    };
    // The position in this array is the layout kind, so the order must not change.
    const Set sets[] { Set::mono(), Set::stereo(), Set::create5point1(), Set::create7point1(),
                       Set::create7point1point2(), Set::create7point1point4() };
    for (int kind = 0; kind < 6; ++kind)
    {
        ASSERT_EQ(sets[kind].size(), orvane::channelCount(kind));
        for (int i = 0; i < sets[kind].size(); ++i)
        {
            auto type = sets[kind].getTypeOfChannel(i);
            // JUCE's mono set holds the centre channel, which the map would call "C"; the engine's
            // name for it is "M".
            auto expected = kind == 0 ? juce::String("M") : names.at(type);
            EXPECT_EQ(juce::String(orvane::channelName(kind, i)), expected) << "kind " << kind << " index " << i;
        }
    }
}

TEST(LayoutSupport, AcceptedAndRefusedLayouts)
{
    Processor processor;
    auto supports = [&](const Set& in, const Set& out) {
        Processor::BusesLayout layout;
        layout.inputBuses.add(in);
        layout.outputBuses.add(out);
        return processor.isBusesLayoutSupported(layout);
    };
    for (const auto& set : { Set::mono(), Set::stereo(), Set::create5point1(), Set::create7point1(),
                             Set::create7point1point2(), Set::create7point1point4() })
        EXPECT_TRUE(supports(set, set)) << set.getDescription();
    // Refused even with input and output alike, 5.0 included, although layoutKindOf gives it a
    // kind.
    for (const auto& set : { Set::create5point0(), Set::create7point0(), Set::create6point1(), Set::quadraphonic() })
        EXPECT_FALSE(supports(set, set)) << set.getDescription();
    for (int order = 1; order <= 7; ++order)
    {
        EXPECT_TRUE(supports(Set::ambisonic(order), Set::ambisonic(order))) << order;
        // The channel counts are equal, four on both sides at order 1, so only the type of the
        // output can lead to the refusal.
        EXPECT_FALSE(supports(Set::ambisonic(order), Set::discreteChannels(Set::ambisonic(order).size()))) << order;
    }
    EXPECT_FALSE(supports(Set::ambisonic(1), Set::ambisonic(3)));
    EXPECT_FALSE(supports(Set::stereo(), Set::create5point1()));
    EXPECT_FALSE(supports(Set::disabled(), Set::stereo()));
    EXPECT_FALSE(supports(Set::stereo(), Set::disabled()));

    // Asking about layouts has not changed the current one: a new processor is stereo.
    EXPECT_EQ(processor.currentLayoutKind(), 1);
    EXPECT_EQ(processor.outputChannelCount(), 2);
}

TEST(ProcessorIdentity, ProgramsTailAndMidi)
{
    Processor processor;
    EXPECT_EQ(processor.getName(), "Zellwin Orvane Tavrine");
    EXPECT_EQ(processor.getNumPrograms(), 1);
    EXPECT_EQ(processor.getCurrentProgram(), 0);
    EXPECT_EQ(processor.getProgramName(0), "Default");
    // Neither call may have an effect: there is one program, and its name is fixed.
    processor.setCurrentProgram(3);
    processor.changeProgramName(0, "x");
    EXPECT_EQ(processor.getCurrentProgram(), 0);
    EXPECT_EQ(processor.getProgramName(0), "Default");
    EXPECT_DOUBLE_EQ(processor.getTailLengthSeconds(), 15.0);
    EXPECT_FALSE(processor.acceptsMidi());
    EXPECT_FALSE(processor.producesMidi());
    EXPECT_TRUE(processor.hasEditor());
}

TEST(LayoutSupport, BuffersWithOtherChannelCountsThanTheLayout)
{
    // The channels the buffer and the layout share are processed (the dry
    // 65 % of a constant input on the first sample); the buffer's other
    // channels pass through untouched.
    struct Case
    {
        Set layout;
        int bufferChannels;
    };
    for (const Case& c : { Case { Set::mono(), 2 }, Case { Set::stereo(), 1 }, Case { Set::stereo(), 6 },
                           Case { Set::create7point1point4(), 2 } })
    {
        SCOPED_TRACE(c.layout.getDescription() + ", " + juce::String(c.bufferChannels) + " channels");
        Processor processor;
        Processor::BusesLayout layout;
        layout.inputBuses.add(c.layout);
        layout.outputBuses.add(c.layout);
        // The layout has to be set before prepareToPlay, and the test stops here if it is refused.
        ASSERT_TRUE(processor.setBusesLayout(layout));
        processor.prepareToPlay(48000.0, 64);

        juce::AudioBuffer<float> buffer(c.bufferChannels, 64);
        // Each channel gets its own level, 0.25, 0.5, 0.75 and so on, so swapped channels would be
        // noticed.
        for (int ch = 0; ch < c.bufferChannels; ++ch)
            juce::FloatVectorOperations::fill(buffer.getWritePointer(ch), 0.25f * (float) (ch + 1), 64);
        juce::MidiBuffer midi;
        processor.processBlock(buffer, midi);

        // The four cases share 1, 1, 2 and 2 channels.
        const int shared = juce::jmin(c.layout.size(), c.bufferChannels);
        for (int ch = 0; ch < c.bufferChannels; ++ch)
        {
            // On a shared channel the first sample must be 0.65 of this, 0.1625 on channel 0. The
            // other channels must match it exactly in all 64 samples.
            const float input = 0.25f * (float) (ch + 1);
            if (ch < shared)
                EXPECT_NEAR(buffer.getSample(ch, 0), 0.65f * input, 1e-5f) << "channel " << ch;
            else
                for (int i = 0; i < 64; ++i)
                    ASSERT_EQ(buffer.getSample(ch, i), input) << "channel " << ch << " sample " << i;
        }
    }
}
