#include "ProcessorFixture.h"

#include "../support/BuiltInHeadCopy.h"

#include <cmath>

// A head of the listener's own: kept with the project (its responses, not a
// file's path), untouched by A/B and factory presets, and rendered through by
// headphones once the processor has it.

namespace
{
// The built-in set measured at 44.1 kHz with its ears swapped, as a loaded
// head: its right ear hears what the built-in left ear does.
std::shared_ptr<LoadedHead> swappedHead()
{
    return orvane::testing::builtInHeadCopy("Swapped KEMAR", true, 44100.0);
}

// The swapped head's delays with `late` samples added to every other ear's,
// as a state edited by hand would hold them.
juce::String delaysWith(float late)
{
    auto head = swappedHead();
    for (std::size_t i = 1; i < head->delays.size(); i += 2)
        head->delays[i] += late;
    return headstate::toTree(*head).getProperty("delays").toString();
}

// Responses of `length` taps each, all of them there.
juce::String tapsOfLength(int length)
{
    auto head = swappedHead();
    head->taps.resize(head->delays.size() * (std::size_t) length, 0.001f);
    return headstate::toTree(*head).getProperty("taps").toString();
}
} // namespace

using HeadStateTest = ProcessorTest;

TEST_F(HeadStateTest, AProjectReopensWithItsHeadWithoutTheFile)
{
    processor.useHead(swappedHead());
    const auto saved = save();

    ZellwinOrvaneTavrineProcessor reopened;
    reopened.setStateInformation(saved.getData(), (int) saved.getSize());
    const auto head = reopened.currentHead();
    ASSERT_NE(head, nullptr);
    const auto original = swappedHead();
    EXPECT_EQ(head->name, original->name);
    EXPECT_EQ(head->sampleRate, original->sampleRate);
    EXPECT_EQ(head->length, original->length);
    EXPECT_EQ(head->taps, original->taps) << "the very same floats";
    EXPECT_EQ(head->delays, original->delays);

    // What a head adds to the state.
    processor.useHead(nullptr);
    RecordProperty("headStateBytes", (int) (saved.getSize() - save().getSize()));
}

TEST_F(HeadStateTest, StatesWithoutAHeadOrWithADamagedOneOpenOnTheBuiltInHead)
{
    processor.useHead(swappedHead());
    setPlain("dryWet", 42.0f);
    const auto saved = save();
    auto xml = juce::AudioProcessor::getXmlFromBinary(saved.getData(), (int) saved.getSize());
    ASSERT_NE(xml, nullptr);

    // Each damage on its own (the first: no head at all, as a state saved
    // before heads could be loaded); every one leaves the built-in head and
    // the parameters loaded.
    const std::function<void(juce::XmlElement&)> damages[] {
        nullptr,
        [](juce::XmlElement& h) { h.setAttribute("length", 100000); },                    // absurd length
        [](juce::XmlElement& h) { h.setAttribute("length", 17); },                        // sizes disagree
        [](juce::XmlElement& h) { h.setAttribute("taps", "%%%not base64%%%"); },          // unreadable
        [](juce::XmlElement& h) { h.setAttribute("rate", 1.0); },                         // absurd rate
        [](juce::XmlElement& h) { h.setAttribute("delays", "AADAfw=="); },                // one NaN
        // Delays no head has: past what an int holds, gigabytes and seconds
        // of history, and early.
        [](juce::XmlElement& h) { h.setAttribute("delays", delaysWith(3e9f)); },
        [](juce::XmlElement& h) { h.setAttribute("delays", delaysWith(1e9f)); },
        [](juce::XmlElement& h) { h.setAttribute("delays", delaysWith(1e7f)); },
        [](juce::XmlElement& h) { h.setAttribute("delays", delaysWith(-5.0f)); },
        // Lengths: past an int, negative, and one the renderer's loops do
        // not take in whole groups (its taps all there).
        [](juce::XmlElement& h) { h.setAttribute("length", "3e9"); },
        [](juce::XmlElement& h) { h.setAttribute("length", -32); },
        [](juce::XmlElement& h) {
            h.setAttribute("length", 13);
            h.setAttribute("taps", tapsOfLength(13));
        },
        // Base64 whose declared size is not its data's: the framework's
        // decoder would size its block from it first.
        [](juce::XmlElement& h) { h.setAttribute("taps", "-1." + h.getStringAttribute("taps").fromFirstOccurrenceOf(".", false, false)); },
        [](juce::XmlElement& h) {
            h.setAttribute("taps", "2000000000." + h.getStringAttribute("taps").fromFirstOccurrenceOf(".", false, false));
        },
    };
    for (std::size_t k = 0; k < std::size(damages); ++k)
    {
        auto copy = std::make_unique<juce::XmlElement>(*xml);
        auto* head = copy->getChildByName("HEAD");
        ASSERT_NE(head, nullptr);
        if (damages[k] == nullptr)
            copy->removeChildElement(head, true);
        else
            damages[k](*head);
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary(*copy, block);

        ZellwinOrvaneTavrineProcessor reopened;
        reopened.useHead(swappedHead());
        reopened.setStateInformation(block.getData(), (int) block.getSize());
        EXPECT_EQ(reopened.currentHead(), nullptr) << "damage " << k;
        EXPECT_EQ(reopened.parameterValue("dryWet"), 42.0f) << "damage " << k;
    }
}

TEST_F(HeadStateTest, AbAndFactoryPresetsLeaveTheHeadAlone)
{
    const auto head = swappedHead();
    processor.useHead(head);
    processor.compareSlots.copyActiveToOther(processor.parameters);
    processor.compareSlots.selectSlot(processor.parameters, 1);
    for (int preset : { 1, 2, 0 })
    {
        setPlain("preset", (float) preset);
        tick();
    }
    processor.compareSlots.selectSlot(processor.parameters, 0);
    EXPECT_EQ(processor.currentHead(), head);
}

TEST_F(HeadStateTest, HeadphonesRenderThroughTheHeadBeforeAndWhilePlaying)
{
    const auto builtIn = earsOfALeftTap(44100.0);
    EXPECT_GT(builtIn.left, 4.0 * builtIn.right) << "the built-in head: the left ear hears the left";

    processor.useHead(swappedHead()); // while prepared: by the fade
    const auto switched = earsOfALeftTap(44100.0);
    EXPECT_GT(switched.right, 4.0 * switched.left);

    processor.releaseResources();
    const auto reprepared = earsOfALeftTap(44100.0); // every prepare keeps it
    EXPECT_GT(reprepared.right, 4.0 * reprepared.left);
}

// A file is read off the message thread; a refused one leaves the head in
// use and says why.
TEST_F(HeadStateTest, AHeadIsReadFromASofaFileOrTheFileIsRefusedWithItsReason)
{
    auto waitForLoad = [this] {
        for (int waited = 0; waited < 10000 && processor.isLoadingHead(); waited += 10)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        ASSERT_FALSE(processor.isLoadingHead());
    };
    processor.loadHeadFile(juce::File(ORVANE_KEMAR_SOFA));
    waitForLoad();
    const auto kemar = processor.currentHead();
    ASSERT_NE(kemar, nullptr) << processor.headStatus();
    EXPECT_TRUE(processor.headStatus().isEmpty());
    EXPECT_NE(kemar->name.find("KEMAR"), std::string::npos) << kemar->name;

    const auto notSofa = juce::File::createTempFile(".sofa");
    notSofa.replaceWithText("a list of directions, not a head");
    processor.loadHeadFile(notSofa);
    waitForLoad();
    EXPECT_EQ(processor.currentHead(), kemar) << "the head in use stays";
    EXPECT_TRUE(processor.headStatus().isNotEmpty());

    // Two files asked for one after the other: the second one wins, however
    // the reads finish.
    processor.useHead(nullptr);
    processor.loadHeadFile(juce::File(ORVANE_KEMAR_SOFA));
    processor.loadHeadFile(notSofa);
    waitForLoad();
    EXPECT_EQ(processor.currentHead(), nullptr);
    EXPECT_TRUE(processor.headStatus().isNotEmpty());
    notSofa.deleteFile();
}
