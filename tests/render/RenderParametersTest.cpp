#include "RenderTestSupport.h"

#include "HostSupport.h"
#include "PluginState.h"

#include <map>

// The parameters as a user reaches them: listed with their ranges, and set
// by id or by name, in their own unit or a unit of the same kind.

namespace
{
// The plain value of every parameter in a state saved by --state-out.
std::map<juce::String, double> plainValuesIn(const juce::File& stateFile)
{
    juce::MemoryBlock saved;
    std::map<juce::String, double> values;
    if (! stateFile.loadFileAsData(saved))
        return values;
    orvane::render::PluginState state(saved);
    if (state.own() == nullptr)
        return values;
    for (auto* param : state.own()->getChildWithTagNameIterator("PARAM"))
        values[param->getStringAttribute("id")] = param->getDoubleAttribute("value");
    return values;
}

// The listing's columns are parted by two blanks at least; a name holds single ones.
juce::StringArray columnsOf(const juce::String& line)
{
    juce::StringArray columns;
    for (auto rest = line.trimEnd(); rest.isNotEmpty();)
    {
        const int gap = rest.indexOf("  ");
        columns.add(gap < 0 ? rest : rest.substring(0, gap));
        rest = gap < 0 ? juce::String() : rest.substring(gap).trimStart();
    }
    return columns;
}
} // namespace

// Every parameter the bundle gives a host, in its order, under the id and
// name --set takes, with its default and its range or choices.
TEST_F(RenderTest, ListParametersNamesEveryParameterOfTheBundle)
{
    const auto r = run({ "--list-parameters" });
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto lines = juce::StringArray::fromLines(juce::String(r.out).trimEnd());
    ASSERT_GT(lines.size(), 1);
    EXPECT_EQ(columnsOf(lines[0]), (juce::StringArray { "id", "name", "default", "range or choices" }));
    lines.remove(0);

    juce::String error;
    auto plugin = orvane::host::loadBundle(juce::File(ORVANE_BUNDLE_PATH), 48000.0, 512, error);
    ASSERT_NE(plugin, nullptr) << error;
    // The framework's VST3 client adds its host bypass switch after the plug-in's own.
    const auto& hosted = plugin->getParameters();
    ASSERT_EQ(lines.size(), hosted.size() - 1);
    EXPECT_EQ(lines.size(), 264);
    std::map<juce::String, juce::StringArray> rows;
    for (int i = 0; i < lines.size(); ++i)
    {
        const auto columns = columnsOf(lines[i]);
        ASSERT_EQ(columns.size(), 4) << lines[i];
        EXPECT_EQ(columns[1], hosted[i]->getName(256)) << "in the host's order";
        rows[columns[0]] = columns;
    }
    EXPECT_EQ(rows.size(), 264u) << "every id once";

    const std::vector<juce::StringArray> expected {
        { "dryWet", "Dry / Wet", "35 %", "0 % to 100 %" },
        { "ch12Gain", "CH12 Gain", "-3.0 dB", "-inf to 12.0 dB" },
        { "tap16Distance", "Tap16 Distance", "20 %", "0 % to 100 %" },
        { "motionSpeed", "Motion Speed", "0.08 Hz", "0.01 Hz to 4.00 Hz" },
        { "lowCut", "Low Cut", "20 Hz", "20 Hz to 1000 Hz, whole numbers" },
        { "particleCount", "Particle Count", "32", "1 to 100, whole numbers" },
        { "mode", "Mode", "CHANNELS", "CHANNELS, TAPS, PARTICLES" },
        { "tap5On", "Tap5 On", "Off", "Off, On" },
        { "output", "Output", "Speakers", "Speakers, Headphones" },
    };
    for (const auto& row : expected)
        EXPECT_EQ(rows[row[0]], row) << row[0];
}

// Ids and names in any case, values in the parameter's unit or one of its
// kind, as the saved state holds them afterwards.
TEST_F(RenderTest, SetTakesAnIdOrANameAndAValueWithItsUnit)
{
    struct Case
    {
        std::string set, id;
        double plain;
    };
    const Case cases[] {
        { "Dry / Wet=50", "dryWet", 50.0 },          { "tap1Time=450ms", "tap1Time", 450.0 },
        { "tap2Time=1.5 s", "tap2Time", 1500.0 },    { "ch1time=120", "ch1Time", 120.0 },
        { "low cut=0.12kHz", "lowCut", 120.0 },      { "highCut=6.5 kHz", "highCut", 6500.0 },
        { "CH3 GAIN=-6dB", "ch3Gain", -6.0 },        { "ch4Gain=-inf", "ch4Gain", -100.0 },
        { "swing=30%", "swing", 30.0 },              { "tap1Azimuth=-110\xc2\xb0", "tap1Azimuth", -110.0 },
        { "Tap1 Elevation=30 deg", "tap1Elevation", 30.0 }, { "particleCount=64", "particleCount", 64.0 },
        { "mode=taps", "mode", 1.0 },                { "Tap5 On=on", "tap5On", 1.0 },
        { "roomSize=20m", "roomSize", 20.0 },        { "bpm=90 BPM", "bpm", 90.0 },
    };
    std::vector<std::string> args { "--tail", "0", "-o", "out.wav", "--state-out", "set.state" };
    for (const auto& c : cases)
        args.insert(args.end(), { "--set", c.set });
    const auto r = run(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto values = plainValuesIn(file("set.state"));
    for (const auto& c : cases)
    {
        ASSERT_EQ(values.count(c.id), 1u) << c.id;
        EXPECT_NEAR(values.at(c.id), c.plain, 1e-3) << c.set;
    }
}
