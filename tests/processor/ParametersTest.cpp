/*
 * Pins down what hosts and saved sessions depend on: parameter ids, their order, version hints,
 * defaults, range shapes and display texts. The ParamIds and Parameters checks call free functions
 * directly, while each FreshProcessor test builds its own processor, so a value moved in one test
 * cannot reach another. Texts are checked in both directions, written out and read back, first in
 * the locale the process starts with and then in one that uses a decimal comma. That locale
 * belongs to the whole process, so ProcessLocale puts the old one back when it goes out of scope.
 */
#include "Parameters.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <locale>
#include <string>
#include <utility>
#include <vector>

TEST(ParamIds, GeneratedIds)
{
    using CF = ParamIds::ChannelField;
    using TF = ParamIds::TapField;
    // Indices count from 0 and ids from 1, so index 11 gives "ch12Active".
    EXPECT_STREQ(ParamIds::channelId(0, CF::Time), "ch1Time");
    EXPECT_STREQ(ParamIds::channelId(11, CF::Active), "ch12Active");
    // An index outside 0 to 11 gives an empty string and not null, which EXPECT_STREQ would tell
    // apart.
    EXPECT_STREQ(ParamIds::channelId(12, CF::Time), "");
    EXPECT_STREQ(ParamIds::channelId(-1, CF::Time), "");
    EXPECT_STREQ(ParamIds::tapId(0, TF::Routing), "tap1Routing");
    EXPECT_STREQ(ParamIds::tapId(15, TF::Distance), "tap16Distance");
    EXPECT_STREQ(ParamIds::tapId(16, TF::On), "");
    // The same storage every time: per-block lookups never build a string.
    EXPECT_EQ(ParamIds::tapId(3, TF::Gain), ParamIds::tapId(3, TF::Gain));
}

class FreshProcessor : public ::testing::Test
{
protected:
    ZellwinOrvaneTavrineProcessor processor;

    // The lookup result is dereferenced at once, so the id must name an existing parameter.
    juce::RangedAudioParameter& param(const char* id) { return *processor.parameters.getParameter(id); }
};

TEST_F(FreshProcessor, ParameterOrderAndIds)
{
    const auto& params = processor.getParameters();
    ASSERT_EQ(params.size(), Parameters::totalCount);
    // Takes the host's position counted from 1: idAt(20) reads params[19]. The cast is needed
    // because paramID is not a member of the base parameter class.
    auto idAt = [&](int hostIndex) {
        return dynamic_cast<juce::AudioProcessorParameterWithID*>(params[hostIndex - 1])->paramID;
    };
    // The checked positions are the edges of the groups. Twelve channels fill 20 to 91, six places
    // each, and sixteen taps fill 92 to 251, ten each, so one parameter inserted early shifts
    // every later edge.
    EXPECT_EQ(idAt(1), "preset");
    EXPECT_EQ(idAt(19), "roomSize");
    EXPECT_EQ(idAt(20), "ch1Time");
    EXPECT_EQ(idAt(91), "ch12Active");
    EXPECT_EQ(idAt(92), "tap1On");
    EXPECT_EQ(idAt(251), "tap16Distance");
    EXPECT_EQ(idAt(252), "particleCount");
    EXPECT_EQ(idAt(263), "particleElevation");
    EXPECT_EQ(idAt(264), "output");
    for (int i = 0; i < Parameters::soundCount; ++i)
        EXPECT_EQ(dynamic_cast<juce::AudioProcessorParameterWithID*>(params[i])->getVersionHint(), 1);
    EXPECT_EQ(dynamic_cast<juce::AudioProcessorParameterWithID*>(params[263])->getVersionHint(), 2)
        << "a parameter added in a later version has a later version hint";
}

TEST_F(FreshProcessor, RawValuesStartOnTheSnappedDefaults)
{
    // Exact comparison is deliberate: a default that went through the 0 to 1 range without
    // snapping could sit just beside its value. The channel times rise by 25 ms, from 325 on
    // channel 2 to 575 on channel 12.
    EXPECT_EQ(processor.parameterValue("particleCount"), 32.0f);
    EXPECT_EQ(processor.parameterValue("ch2Time"), 325.0f);
    EXPECT_EQ(processor.parameterValue("ch12Time"), 575.0f);
    EXPECT_EQ(processor.parameterValue("dryWet"), 35.0f);
    EXPECT_EQ(processor.parameterValue("motionSpeed"), 0.08f);
    EXPECT_EQ(processor.parameterValue("nonexistent"), 0.0f);
}

TEST_F(FreshProcessor, RangesSkewsAndSteps)
{
    // The factor follows from the centre: for 400 in a range of 0 to 5000, log(0.5) / log(400 /
    // 5000) = 0.27443.
    struct Skew { const char* id; float centre; double factor; };
    const Skew skews[] {
        { "ch1Time", 400.0f, 0.27443 }, { "particleTime", 400.0f, 0.27443 }, { "lowCut", 120.0f, 0.30369 },
        { "highCut", 6000.0f, 0.51921 }, { "motionSpeed", 0.2f, 0.22767 },
    };
    for (const auto& s : skews)
    {
        const auto& range = param(s.id).getNormalisableRange();
        EXPECT_NEAR(range.skew, s.factor, 1e-4) << s.id;
        EXPECT_FALSE(range.symmetricSkew) << s.id;
        // The tolerance scales with the centre, since the centres run from 0.2 to 6000.
        EXPECT_NEAR(param(s.id).convertFrom0to1(0.5f), s.centre, s.centre * 1e-4) << s.id;
    }

    // Motion speed is continuous: slow values are held exactly as set.
    for (float hz : { 0.05f, 0.08f, 0.12f, 0.35f })
    {
        auto& p = param("motionSpeed");
        EXPECT_FLOAT_EQ(p.convertFrom0to1(p.convertTo0to1(hz)), hz);
    }
    // Low cut has a step, unlike motion speed, so 123.4 comes back as 123.
    EXPECT_FLOAT_EQ(param("lowCut").convertFrom0to1(param("lowCut").convertTo0to1(123.4f)), 123.0f);
    for (float n = 0.0f; n <= 1.0f; n += 0.01f)
    {
        const float count = param("particleCount").convertFrom0to1(n);
        EXPECT_EQ(count, std::round(count));
        EXPECT_TRUE(count >= 1.0f && count <= 100.0f);
    }
}

TEST(ParameterTexts, UnitAndGainRules)
{
    // The digit count is a minimum: with 0 digits 35 stays "35", but 35.5 keeps its fraction.
    EXPECT_EQ(Parameters::unitText(35.0f, 0, "%"), "35 %");
    EXPECT_EQ(Parameters::unitText(35.5f, 0, "%"), "35.5 %");
    EXPECT_EQ(Parameters::unitText(120.0f, 0, "Hz"), "120 Hz");
    EXPECT_EQ(Parameters::unitText(0.0f, 1, "dB"), "0.0 dB");
    EXPECT_EQ(Parameters::unitText(0.08f, 2, "Hz"), "0.08 Hz");
    // From -99 downwards the text is "-inf"; -98.9 is still written as a number.
    EXPECT_EQ(Parameters::gainText(-99.0f), "-inf");
    EXPECT_EQ(Parameters::gainText(-100.0f), "-inf");
    EXPECT_EQ(Parameters::gainText(-98.9f), "-98.9");
    EXPECT_EQ(Parameters::gainText(-3.0f), "-3.0");
    EXPECT_EQ(Parameters::gainText(12.0f), "12.0");
}

TEST(ParameterTexts, ChoiceLists)
{
    EXPECT_EQ(Parameters::presetChoiceNames().size(), 11);
    EXPECT_EQ(Parameters::presetChoiceNames()[10], "Custom");
    // Four entries come before the channels, so channel n sits at index n + 3.
    EXPECT_EQ(Parameters::routingChoiceNames().size(), 16);
    EXPECT_EQ(Parameters::routingChoiceNames()[4], "CH1");
    EXPECT_EQ(Parameters::routingChoiceNames()[15], "CH12");
    EXPECT_EQ(Parameters::divisionChoiceNames()[6], "1/64");
}

namespace
{
// Switches the C and C++ locales of the whole process for the test's
// duration, as hosts built on toolkits that adopt the user's locale do.
struct ProcessLocale
{
    // Passing nullptr only queries the C locale. The returned text may be overwritten by the next
    // setlocale call, so it is copied into a string before the switch.
    explicit ProcessLocale(const char* name)
        : previousC(std::setlocale(LC_ALL, nullptr)), previousCpp(std::locale())
    {
        // An unknown name returns null and changes nothing. std::locale would throw for such a
        // name, so it is built only after this succeeds.
        switched = std::setlocale(LC_ALL, name) != nullptr;
        if (switched)
            std::locale::global(std::locale(name));
    }
    ~ProcessLocale()
    {
        std::setlocale(LC_ALL, previousC.c_str());
        std::locale::global(previousCpp);
    }
    std::string previousC;
    std::locale previousCpp;
    bool switched = false;
};

// Every parameter's text at a spread of positions, and the value each text
// reads back as.
std::vector<std::pair<juce::String, float>> textsAndReadBacks(juce::AudioProcessor& processor)
{
    std::vector<std::pair<juce::String, float>> result;
    for (auto* p : processor.getParameters())
        for (const float position : { 0.0f, 0.013f, 0.25f, 0.5f, 0.777f, 1.0f })
        {
            // The value read back is normalised and may differ from the position, because the text
            // is rounded. Callers therefore compare two runs, not text against position.
            const auto text = p->getText(position, 64);
            result.emplace_back(text, p->getValueForText(text));
        }
    return result;
}
} // namespace

TEST_F(FreshProcessor, TextsAreTheSameInACommaLocale)
{
    // Must be taken before the switch below, as it is the reference.
    const auto inCLocale = textsAndReadBacks(processor);
    ProcessLocale german("de_DE.UTF-8");
    ASSERT_TRUE(german.switched) << "de_DE.UTF-8 is not generated on this machine (scripts/test.sh generates it)";
    // Without a decimal comma in force, the comparisons below would pass and prove nothing.
    ASSERT_EQ(std::localeconv()->decimal_point, std::string(","));

    EXPECT_EQ(textsAndReadBacks(processor), inCLocale);
    EXPECT_EQ(param("highCut").getText(1.0f, 64), "20000 Hz");
    EXPECT_EQ(param("motionSpeed").getText(param("motionSpeed").convertTo0to1(0.08f), 64), "0.08 Hz");
    EXPECT_EQ(param("bpm").getText(param("bpm").convertTo0to1(120.0f), 64), "120.0 BPM");
    EXPECT_EQ(param("roomSize").getText(param("roomSize").convertTo0to1(12.5f), 64), "12.5 m");
    EXPECT_EQ(param("outputGain").getText(param("outputGain").convertTo0to1(0.0f), 64), "0.0 dB");
    // A parser that followed the locale would stop at the point and read 12.
    EXPECT_FLOAT_EQ(param("roomSize").convertFrom0to1(param("roomSize").getValueForText("12.5")), 12.5f);
}
