/*
 * Follows the "output" parameter, 0 for speakers and 1 for headphones, into the engine settings,
 * through a saved project and across preset changes.
 */
#include "ProcessorFixture.h"

// The Output choice: how the user listens, kept by the project but no part
// of a sound.

using OutputTest = ProcessorTest;

TEST_F(OutputTest, ReachesTheEngineSettings)
{
    EXPECT_FALSE(processor.makeEngineSettings().headphones) << "Speakers by default";
    setPlain("output", 1.0f);
    EXPECT_TRUE(processor.makeEngineSettings().headphones);
}

TEST_F(OutputTest, AProjectSavedBeforeItExistedLoadsAsSpeakers)
{
    setPlain("output", 1.0f);
    const auto saved = save();
    auto xml = juce::AudioProcessor::getXmlFromBinary(saved.getData(), (int) saved.getSize());
    ASSERT_NE(xml, nullptr);
    auto* entry = xml->getChildByAttribute("id", "output");
    ASSERT_NE(entry, nullptr) << "a project keeps it";
    // Dropping the entry gives the state a project without this parameter would hold.
    xml->removeChildElement(entry, true);
    juce::MemoryBlock older;
    juce::AudioProcessor::copyXmlToBinary(*xml, older);

    processor.setStateInformation(older.getData(), (int) older.getSize());
    // The parameter stood at 1 before loading, so 0 shows that a missing entry resets it instead
    // of leaving the current value.
    EXPECT_EQ(plain("output"), 0.0f);
}

TEST_F(OutputTest, FactoryPresetsLeaveIt)
{
    setPlain("output", 1.0f);
    // Preset 0 comes last, so selecting it is a real change from 2.
    for (int preset : { 1, 2, 0 })
    {
        setPlain("preset", (float) preset);
        tick();
        EXPECT_EQ(plain("output"), 1.0f) << "preset " << preset;
    }
}
