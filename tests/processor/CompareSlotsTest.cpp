#include "ProcessorFixture.h"
#include "../support/OlderState.h"

// A, B and COPY as the user presses them, and the slots as a project keeps them.

namespace
{
// Counts gestures and value changes per parameter, as a host would see them.
struct GestureLog : juce::AudioProcessorParameter::Listener
{
    std::map<int, int> begins, changes;
    void parameterValueChanged(int index, float) override { ++changes[index]; }
    void parameterGestureChanged(int index, bool starting) override
    {
        if (starting)
            ++begins[index];
    }
};
} // namespace

using CompareSlotsTest = ProcessorTest;

TEST_F(CompareSlotsTest, FirstVisitOfAnEmptySlotCopiesAndChangesNothing)
{
    auto& slots = processor.compareSlots;
    setPlain("dryWet", 70.0f);
    slots.selectSlot(processor.parameters, 1);
    EXPECT_EQ(slots.active(), 1);
    EXPECT_TRUE(slots.isValid(0));
    EXPECT_TRUE(slots.isValid(1));
    EXPECT_EQ(plain("dryWet"), 70.0f);

    setPlain("dryWet", 20.0f);
    slots.selectSlot(processor.parameters, 0);
    EXPECT_EQ(plain("dryWet"), 70.0f);
    slots.selectSlot(processor.parameters, 7); // clamped to B
    EXPECT_EQ(plain("dryWet"), 20.0f);
}

TEST_F(CompareSlotsTest, PressingTheActiveSlotDoesNothing)
{
    auto& slots = processor.compareSlots;
    slots.selectSlot(processor.parameters, -4); // A is already active
    EXPECT_FALSE(slots.isValid(0)) << "not even a capture";
    EXPECT_EQ(slots.active(), 0);
}

// Bypass, and how the user listens, are no part of a sound.
TEST_F(CompareSlotsTest, BypassAndOutputAreNeverStoredOrRecalled)
{
    auto& slots = processor.compareSlots;
    for (const char* id : { "bypass", "output" })
    {
        setPlain(id, 1.0f);
        slots.copyActiveToOther(processor.parameters);
        for (const auto& e : slots.entries(1))
            EXPECT_NE(e.id, id);
        EXPECT_EQ(slots.entries(1).size(), 262u);
        setPlain(id, 0.0f);
        slots.selectSlot(processor.parameters, 1 - slots.active());
        EXPECT_EQ(plain(id), 0.0f) << id;
    }
}

TEST_F(CompareSlotsTest, RecallWritesOnlyChangedValuesEachInItsOwnGesture)
{
    auto& slots = processor.compareSlots;
    slots.copyActiveToOther(processor.parameters);
    setPlain("dryWet", 80.0f);
    setPlain("ch7Time", 900.0f);

    GestureLog log;
    for (auto* p : processor.getParameters())
        p->addListener(&log);
    slots.selectSlot(processor.parameters, 1);
    for (auto* p : processor.getParameters())
        p->removeListener(&log);

    const int dryWet = param("dryWet").getParameterIndex();
    const int ch7 = param("ch7Time").getParameterIndex();
    EXPECT_EQ(log.changes.size(), 2u);
    EXPECT_EQ(log.changes[dryWet], 1);
    EXPECT_EQ(log.begins[dryWet], 1);
    EXPECT_EQ(log.begins[ch7], 1);
    EXPECT_EQ(plain("dryWet"), 35.0f);
    EXPECT_EQ(plain("ch7Time"), 450.0f);
}

TEST_F(CompareSlotsTest, LoadedSlotsAreClampedAndKeepUnknownIds)
{
    processor.setUiExpanded(true);
    const auto block = save();
    auto xml = juce::AudioProcessor::getXmlFromBinary(block.getData(), (int) block.getSize());
    ASSERT_NE(xml, nullptr);
    auto* ab = xml->getChildByName("AB");
    ab->setAttribute("active", 7); // loads as B
    auto* first = ab->getChildByName("SLOT");
    first->setAttribute("index", -3); // loads as A
    first->setAttribute("futureParam", 0.25);
    first->setAttribute("dryWet", "nan");
    first->setAttribute("ch1Time", 1.0e30);

    juce::MemoryBlock edited;
    juce::AudioProcessor::copyXmlToBinary(*xml, edited);
    ZellwinOrvaneTavrineProcessor loaded;
    loaded.setStateInformation(edited.getData(), (int) edited.getSize());

    EXPECT_EQ(loaded.compareSlots.active(), 1);
    EXPECT_TRUE(loaded.compareSlots.isValid(0));
    EXPECT_TRUE(loaded.isUiExpanded());
    const auto slotA = loaded.compareSlots.entries(0);
    EXPECT_TRUE(std::any_of(slotA.begin(), slotA.end(), [](auto& e) { return e.id == "futureParam"; }));
    EXPECT_FALSE(std::any_of(slotA.begin(), slotA.end(), [](auto& e) { return e.id == "dryWet"; }))
        << "a stored value that is not a number is dropped";

    juce::MemoryBlock resaved;
    loaded.getStateInformation(resaved);
    const auto text = juce::String::fromUTF8((const char*) resaved.getData() + 8, (int) resaved.getSize() - 9);
    EXPECT_TRUE(text.contains("futureParam=\"0.25\"")) << "unknown ids are written back";

    // Recalling A skips the unknown id and holds the absurd time to its range.
    loaded.compareSlots.selectSlot(loaded.parameters, 0);
    EXPECT_EQ(loaded.parameterValue("dryWet"), 35.0f);
    EXPECT_EQ(loaded.parameterValue("ch1Time"), 5000.0f);
}

TEST_F(CompareSlotsTest, BlockWithoutSlotsLeavesOnlyTheActiveSlotFilled)
{
    processor.compareSlots.copyActiveToOther(processor.parameters);
    auto state = processor.parameters.copyState();
    setPlain("dryWet", 61.0f);
    juce::MemoryBlock oldBlock;
    juce::AudioProcessor::copyXmlToBinary(*processor.parameters.copyState().createXml(), oldBlock);

    processor.setStateInformation(oldBlock.getData(), (int) oldBlock.getSize());
    EXPECT_EQ(processor.compareSlots.active(), 0);
    EXPECT_TRUE(processor.compareSlots.isValid(0));
    EXPECT_FALSE(processor.compareSlots.isValid(1));
    processor.compareSlots.selectSlot(processor.parameters, 1);
    EXPECT_EQ(plain("dryWet"), 61.0f) << "B copies A: nothing audible changes";
}

// Whatever bytes a host or a damaged project hands over: nothing changes,
// nothing crashes, nothing is read outside the block.
TEST_F(CompareSlotsTest, DamagedBlocksChangeNothing)
{
    setPlain("dryWet", 44.0f);
    processor.setUiExpanded(true);
    const auto good = save();

    auto withHeader = [](uint32_t magic, int32_t length, const std::string& text) {
        juce::MemoryOutputStream out;
        out.writeInt((int) magic);
        out.writeInt(length);
        out.write(text.data(), text.size());
        out.writeByte(0);
        return out.getMemoryBlock();
    };
    const std::string valid = "<PARAMETERS uiExpanded=\"0\"><PARAM id=\"dryWet\" value=\"90\"/></PARAMETERS>";
    const juce::MemoryBlock blocks[] {
        juce::MemoryBlock(),
        juce::MemoryBlock(good.getData(), 8),
        withHeader(0x21324357, (int) valid.size(), valid),               // wrong magic
        withHeader(0x21324356, 0, valid),                                // zero length
        withHeader(0x21324356, -5, valid),                               // negative length
        withHeader(0x21324356, (int) valid.size() / 2, valid),          // cut short: not XML
        withHeader(0x21324356, 1 << 30, "not < xml > at all"),          // oversized length, junk
        withHeader(0x21324356, 40, "<OTHERROOT><PARAM id=\"dryWet\" value=\"90\"/></OTHERROOT>"),
        // Malformed UTF-8 once led the XML reader past the end of the block.
        withHeader(0x21324356, 1 << 30, "<?xml version=\"1.0\" encoding=\"UTF-8" + std::string(40, '\xff')
                                            + "\"?><PARAMETERS>\x9c\x9a<PARAM"),
        withHeader(0x21324356, 60, "<PARAMETERS><PARAM id=\"dryWet\" value=\"90\"/></PA\xe6" "AMETERS>"),
        // Text after a processing instruction once held the XML reader in a
        // loop, filling memory with empty text until it ran out.
        withHeader(0x21324356, 1 << 30, "<PARAMETERS uiExpanded=\"0\"><?xml version=\"1.0\"?>Expanded=\"0\">"),
    };
    for (const auto& block : blocks)
    {
        processor.setStateInformation(block.getData(), (int) block.getSize());
        EXPECT_EQ(plain("dryWet"), 44.0f);
        EXPECT_TRUE(processor.isUiExpanded());
        EXPECT_EQ(save(), good);
    }

    // A well-formed state with such text between its elements loads.
    const auto instruction = withHeader(
        0x21324356, 1 << 30, "<PARAMETERS><?note kept?>text<PARAM id=\"dryWet\" value=\"80\"/></PARAMETERS>");
    processor.setStateInformation(instruction.getData(), (int) instruction.getSize());
    EXPECT_EQ(plain("dryWet"), 80.0f);

    // A block with an oversized length still reads the text it has.
    const auto lenient = withHeader(0x21324356, 1 << 30, valid);
    processor.setStateInformation(lenient.getData(), (int) lenient.getSize());
    EXPECT_EQ(plain("dryWet"), 90.0f);
    EXPECT_FALSE(processor.isUiExpanded());
}

TEST_F(CompareSlotsTest, AbsurdParameterValuesAreHeldToTheirRanges)
{
    const std::string text = "<PARAMETERS><PARAM id=\"dryWet\" value=\"1e30\"/><PARAM id=\"ch1Time\" value=\"-7\"/>"
                             "<PARAM id=\"particleCount\" value=\"banana\"/><PARAM id=\"noSuch\" value=\"1\"/></PARAMETERS>";
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(*juce::parseXML(text), block);
    processor.setStateInformation(block.getData(), (int) block.getSize());
    EXPECT_EQ(plain("dryWet"), 100.0f);
    EXPECT_EQ(plain("ch1Time"), 0.0f);
    const auto count = processor.makeEngineSettings().particleCount;
    EXPECT_TRUE(count >= 1 && count <= 100);
}

// Raw values too: a whole number that came back as 31.999998 would be
// truncated to 31 particles.
TEST_F(CompareSlotsTest, AParameterAStateLacksOpensExactlyAsAFreshInstanceHasIt)
{
    ZellwinOrvaneTavrineProcessor fresh;
    juce::MemoryBlock project;
    fresh.getStateInformation(project);
    const std::pair<const char*, float> setOtherwise[] {
        { "dryWet", 90.0f }, { "mode", 1.0f }, { "kill", 1.0f }, { "particleCount", 77.0f }, { "ch3Time", 1234.5f },
        { "tap2Azimuth", -60.0f }, { "particleGainDiv", 3.3f },
    };
    for (const auto& [id, value] : setOtherwise)
    {
        setPlain(id, value);
        const auto old = withoutParameter(project, id);
        processor.setStateInformation(old.getData(), (int) old.getSize());
        EXPECT_EQ(plain(id), fresh.parameterValue(id)) << id;
        EXPECT_EQ(param(id).getValue(), fresh.parameters.getParameter(id)->getValue()) << id;
    }
    EXPECT_EQ(processor.makeEngineSettings().particleCount, 32);
}

// Whatever the "AB" element of a project holds, nothing of the project open
// before survives in a slot: B, unfilled, copies A when pressed.
TEST_F(CompareSlotsTest, ASlotTheStateDoesNotFillHoldsNothingOfTheProjectBefore)
{
    // The project: dry/wet 50 in A, and a B of its own (dry/wet 10) that
    // each case takes away or damages.
    setPlain("dryWet", 10.0f);
    processor.compareSlots.copyActiveToOther(processor.parameters);
    setPlain("dryWet", 50.0f);
    const auto project = save();

    const std::function<void(juce::XmlElement&)> variants[] {
        [](juce::XmlElement& ab) { ab.removeChildElement(ab.getChildElement(1), true); },              // A only
        [](juce::XmlElement& ab) { ab.getChildElement(1)->setAttribute("index", 0); },                 // two As
        [](juce::XmlElement& ab) { ab.deleteAllChildElements(); },                                     // none
        [](juce::XmlElement& ab) { ab.getChildElement(1)->setTagName("SLOTS"); },                      // not a SLOT
        [](juce::XmlElement& ab) { ab.getChildElement(1)->setAttribute("index", "one"); },             // no index
        [](juce::XmlElement& ab) { ab.getChildElement(1)->removeAttribute("index"); },
    };
    for (std::size_t v = 0; v < std::size(variants); ++v)
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary(project.getData(), (int) project.getSize());
        variants[v](*xml->getChildByName("AB"));
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary(*xml, block);

        // The instance had another project open, with dry/wet 80 in B.
        ZellwinOrvaneTavrineProcessor running;
        auto& slots = running.compareSlots;
        running.setParameterPlain("dryWet", 80.0f);
        slots.copyActiveToOther(running.parameters);
        running.setStateInformation(block.getData(), (int) block.getSize());

        EXPECT_FALSE(slots.isValid(1)) << "variant " << v;
        slots.selectSlot(running.parameters, 1);
        EXPECT_EQ(running.parameterValue("dryWet"), 50.0f) << "variant " << v;
    }
}

// A slot saved before a parameter existed recalls it at its default, not at
// what the other slot left it.
TEST_F(CompareSlotsTest, ASlotWithoutAParameterRecallsItsDefault)
{
    auto& slots = processor.compareSlots;
    setPlain("dryWet", 60.0f);
    setPlain("mode", 1.0f);
    slots.copyActiveToOther(processor.parameters);
    const auto saved = save();
    auto xml = juce::AudioProcessor::getXmlFromBinary(saved.getData(), (int) saved.getSize());
    auto* b = xml->getChildByName("AB")->getChildElement(1);
    b->removeAttribute("dryWet");
    b->removeAttribute("mode");
    b->setAttribute("ch3Time", param("ch3Time").convertTo0to1(900.0f));
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(*xml, block);
    processor.setStateInformation(block.getData(), (int) block.getSize());

    slots.selectSlot(processor.parameters, 1);
    EXPECT_EQ(plain("dryWet"), 35.0f);
    EXPECT_EQ(plain("mode"), 0.0f);
    EXPECT_NEAR(plain("ch3Time"), 900.0f, 0.05f) << "what the slot holds";
    slots.selectSlot(processor.parameters, 0);
    EXPECT_EQ(plain("dryWet"), 60.0f) << "A as it was";
}
