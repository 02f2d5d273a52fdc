/*
 * Builds the plug-in's full parameter set and turns parameter values into the text shown for them.
 * createParameterLayout calls one group function after another, and these go through small makers
 * that fix id, range, default and text for one kind of parameter. The group order is the parameter
 * order, and a choice is held as an index into its name list, so both orders are part of the
 * contract with hosts and saved states. The makers' texts for gains and units end in numberText,
 * which keeps them independent of the host's locale.
 */
#include "Parameters.h"

#include <charconv>
#include <cmath>

namespace Parameters
{
namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;
using Range = juce::NormalisableRange<float>;

// Gives an id the version hint that the sound parameters share. The output choice builds its
// ParameterID itself because it carries a different hint.
juce::ParameterID pid(const juce::String& id) { return { id, versionHint }; }

// Gains at or below this are silence, both in the engine and in the text.
constexpr float silenceDb = -99.0f;

// The text function captures digits and unit by value because it lives as long as the parameter,
// well past this call. The unit is both the label and part of the text, and the maximum length the
// host passes is ignored, so a text may be longer than the host asked for.
std::unique_ptr<juce::AudioParameterFloat> makeUnitParameter(const juce::String& id, const juce::String& name,
                                                             Range range, float defaultValue,
                                                             int digits, const juce::String& unit)
{
    return std::make_unique<juce::AudioParameterFloat>(
        pid(id), name, range, defaultValue,
        juce::AudioParameterFloatAttributes()
            .withLabel(unit)
            .withStringFromValueFunction([digits, unit](float v, int) { return unitText(v, digits, unit); }));
}

// The text here carries no unit, unlike that of makeUnitParameter; dB is in the label only. The
// range reaches below silenceDb, so its lowest stretch, from -100 to -99, reads "-inf", while
// -98.9 is the first step shown as a number.
std::unique_ptr<juce::AudioParameterFloat> makeGainParameter(const juce::String& id, const juce::String& name,
                                                             float defaultValue)
{
    return std::make_unique<juce::AudioParameterFloat>(
        pid(id), name, Range(-100.0f, 12.0f, 0.1f), defaultValue,
        juce::AudioParameterFloatAttributes()
            .withLabel("dB")
            .withStringFromValueFunction([](float v, int) { return gainText(v); }));
}

std::unique_ptr<juce::AudioParameterChoice> makeChoiceParameter(const juce::String& id, const juce::String& name,
                                                                const juce::StringArray& choices, int defaultIndex)
{
    return std::make_unique<juce::AudioParameterChoice>(pid(id), name, choices, defaultIndex);
}

// Zero digits does not round to whole milliseconds: unitText then shows the decimals a value has,
// so 320 reads "320 ms" and 320.5 reads "320.5 ms".
std::unique_ptr<juce::AudioParameterFloat> makeTimeParameter(const juce::String& id, const juce::String& name,
                                                             float defaultMs)
{
    return makeUnitParameter(id, name, delayTimeRange(), defaultMs, 0, "ms");
}

// One decimal in the text matches the half-degree step, so neighbouring steps never read the same.
std::unique_ptr<juce::AudioParameterFloat> makeAngleParameter(const juce::String& id, const juce::String& name,
                                                              float start, float end, float defaultDegrees)
{
    return makeUnitParameter(id, name, Range(start, end, 0.5f), defaultDegrees, 1, "deg");
}

void addGlobalParameters(Layout& layout)
{
    // The defaults are no factory preset, so a new instance is on "Custom":
    // the default a host reads is what the instance holds, and the watcher
    // has nothing to correct, and no host to tell, when it first looks.
    layout.add(makeChoiceParameter("preset", "Preset", presetChoiceNames(), customPresetChoice),
               makeChoiceParameter("mode", "Mode", modeChoiceNames(), 0),
               makeSwitchParameter("bypass", "Global Bypass", false),
               makeSwitchParameter("kill", "Kill Wet", false),
               makePercentParameter("dryWet", "Dry / Wet", 0.0f, 100.0f, 35.0f),
               makeUnitParameter("outputGain", "Output Gain", Range(-24.0f, 12.0f, 0.1f), 0.0f, 1, "dB"),
               makePercentParameter("airAmount", "Air Simulation", 0.0f, 100.0f, 40.0f),
               makeUnitParameter("lowCut", "Low Cut", skewedRange(20.0f, 1000.0f, 120.0f), 20.0f, 0, "Hz"),
               makeUnitParameter("highCut", "High Cut", skewedRange(1000.0f, 20000.0f, 6000.0f), 20000.0f, 0, "Hz"),
               makeChoiceParameter("motionType", "Motion", motionTypeNames(), 0));

    // The skew puts 0.2 Hz at the middle of the control. On a linear range the speeds below it
    // would share under 5 per cent of the travel: 0.19 of 3.99 Hz.
    Range motionSpeedRange(0.01f, 4.0f); // continuous: slow drifts need values between any grid
    motionSpeedRange.setSkewForCentre(0.2f);
    layout.add(makeUnitParameter("motionSpeed", "Motion Speed", motionSpeedRange, 0.08f, 2, "Hz"),
               makeSwitchParameter("tempoSync", "Tempo Sync", false),
               makeUnitParameter("bpm", "BPM", Range(40.0f, 300.0f, 0.1f), 120.0f, 1, "BPM"),
               makePercentParameter("swing", "Swing", 0.0f, 100.0f, 0.0f),
               makeSwitchParameter("lfeBypass", "LFE Bypass", true),
               makeSwitchParameter("linkAll", "Link All Channels", false),
               makeSwitchParameter("dopplerFree", "Doppler-Free Motion", false),
               makeSwitchParameter("wallSnap", "Wall Snap", false),
               makeUnitParameter("roomSize", "Room Size", Range(3.0f, 40.0f, 0.1f), 12.0f, 1, "m"));
}

// The index counts from 0 while the shown name counts from 1: index 0 is "CH1 Time". The default
// times rise by 25 ms a channel, from 300 ms at index 0 to 575 ms at index 11, so the channels do
// not start out with equal delays.
void addChannelParameters(Layout& layout, int i)
{
    using F = ParamIds::ChannelField;
    // channelId gives an empty id for an index out of range and nothing here checks for it, so the
    // caller must stay within numChannels.
    const auto id = [i](F f) { return juce::String(ParamIds::channelId(i, f)); };
    const auto name = [i](F f) { return "CH" + juce::String(i + 1) + " " + ParamIds::channelFieldSuffix(f); };

    layout.add(makeTimeParameter(id(F::Time), name(F::Time), 300.0f + 25.0f * (float) i),
               makeGainParameter(id(F::Gain), name(F::Gain), -3.0f),
               makePercentParameter(id(F::Feedback), name(F::Feedback), 0.0f, 95.0f, 35.0f),
               makeChoiceParameter(id(F::Division), name(F::Division), divisionChoiceNames(), 2),
               makeChoiceParameter(id(F::Timing), name(F::Timing), timingChoiceNames(), 0),
               makeSwitchParameter(id(F::Active), name(F::Active), true));
}

// The first four taps start as a spread around the listener, raised 45
// degrees; the rest wait switched off in front.
float defaultTapAzimuth(int j)
{
    if (j >= 4)
        return 0.0f;
    return (float) (j % 2) * 90.0f - 45.0f - (j >= 2 ? 90.0f : 0.0f);
}

// The first four taps start switched on at 250, 375, 500 and 625 ms. The others start off and
// share one set of defaults, with 500 ms and no elevation. As with the channels, j counts from 0
// and the name from 1.
void addTapParameters(Layout& layout, int j)
{
    using F = ParamIds::TapField;
    const auto id = [j](F f) { return juce::String(ParamIds::tapId(j, f)); };
    const auto name = [j](F f) { return "Tap" + juce::String(j + 1) + " " + ParamIds::tapFieldSuffix(f); };
    const bool firstFour = j < 4;

    layout.add(makeSwitchParameter(id(F::On), name(F::On), firstFour),
               makeChoiceParameter(id(F::Routing), name(F::Routing), routingChoiceNames(), 0),
               makeTimeParameter(id(F::Time), name(F::Time), firstFour ? 250.0f + 125.0f * (float) j : 500.0f),
               makeChoiceParameter(id(F::Division), name(F::Division), divisionChoiceNames(), 2),
               makeChoiceParameter(id(F::Timing), name(F::Timing), timingChoiceNames(), 0),
               makeGainParameter(id(F::Gain), name(F::Gain), -6.0f),
               makePercentParameter(id(F::Feedback), name(F::Feedback), 0.0f, 95.0f, 20.0f),
               makeAngleParameter(id(F::Azimuth), name(F::Azimuth), -180.0f, 180.0f, defaultTapAzimuth(j)),
               makeAngleParameter(id(F::Elevation), name(F::Elevation), 0.0f, 90.0f, firstFour ? 45.0f : 0.0f),
               makePercentParameter(id(F::Distance), name(F::Distance), 0.0f, 100.0f, 20.0f));
}

// The count is a whole number from 1 to 100, so it can't be set to zero.
void addParticleParameters(Layout& layout)
{
    layout.add(std::make_unique<juce::AudioParameterInt>(pid("particleCount"), "Particle Count", 1, 100, 32),
               makeChoiceParameter("particlePattern", "Particle Pattern", particlePatternNames(), 0),
               makeChoiceParameter("particleDistribution", "Particle Distribution", particleDistributionNames(), 0),
               makeTimeParameter("particleTime", "Particle Time", 320.0f),
               makeGainParameter("particleGain", "Particle Gain", -6.0f),
               makePercentParameter("particleFeedback", "Particle Feedback", 0.0f, 95.0f, 0.0f),
               makePercentParameter("particleTimeDiv", "Time Divergence", 0.0f, 100.0f, 35.0f),
               makeUnitParameter("particleGainDiv", "Gain Divergence", Range(0.0f, 24.0f, 0.1f), 6.0f, 1, "dB"),
               makeAngleParameter("particlePanDiv", "Pan Divergence", 0.0f, 180.0f, 60.0f),
               makePercentParameter("particleDistance", "Distance Attenuation", 0.0f, 100.0f, 50.0f),
               makeAngleParameter("particleAzimuth", "Field Azimuth", -180.0f, 180.0f, 0.0f),
               makeAngleParameter("particleElevation", "Field Elevation", 0.0f, 90.0f, 0.0f));
}
// How the user listens, not part of a sound: it comes after every sound
// parameter, so their indices and saved states stay as they were, and it is
// not automatable, since switching the rendering is a monitoring choice.
void addListeningParameters(Layout& layout)
{
    // Built directly and not with makeChoiceParameter, which offers neither another version hint
    // nor the attribute that turns automation off.
    layout.add(std::make_unique<juce::AudioParameterChoice>(
        juce::ParameterID { "output", listeningVersionHint }, "Output", outputChoiceNames(), 0,
        juce::AudioParameterChoiceAttributes().withAutomatable(false)));
}
} // namespace

// The order of these calls decides each parameter's index. Counted from 0, the 19 global ones take
// 0 to 18, channel i starts at 19 + 6i, tap j at 91 + 10j, the particles at 251, and the output
// choice is last at 263. A parameter inserted in an earlier group moves all those behind it, which
// breaks hosts that address parameters by index.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    Layout layout;
    addGlobalParameters(layout);
    for (int i = 0; i < ParamIds::numChannels; ++i)
        addChannelParameters(layout, i);
    for (int j = 0; j < ParamIds::numTaps; ++j)
        addTapParameters(layout, j);
    addParticleParameters(layout);
    addListeningParameters(layout);
    return layout;
}

juce::StringArray modeChoiceNames() { return { "CHANNELS", "TAPS", "PARTICLES" }; }
juce::StringArray outputChoiceNames() { return { "Speakers", "Headphones" }; }

// Index 0 to 3 are the groups and the single channels follow, so channel index c is choice 4 + c:
// "CH1" is 4 and "CH12" is 15. Code that decodes the routing depends on this offset.
juce::StringArray routingChoiceNames()
{
    juce::StringArray names { "All", "Front", "Surround", "Height" };
    for (int c = 1; c <= ParamIds::numChannels; ++c)
        names.add("CH" + juce::String(c));
    return names;
}

// "Custom" stands after the ten factory presets, at index 10, and customPresetChoice has to name
// that place for a new instance to start on it. A preset added to the list moves it.
juce::StringArray presetChoiceNames()
{
    return { "Wide Stereo Echo", "VUZUR Tap Cloud", "Particle Halo", "Rotating Cathedral", "Up-Down Bounce",
             "Distant Rain",     "Tight Doubler",   "Sub Drone Delay", "Quad Orbit",        "7.1.4 Slap Wall",
             "Custom" };
}

// The default index 2 used for channels and taps means "1/4". Hosts automate a choice as index /
// (count - 1), here 2 / 6, so even a name appended at the end shifts what recorded automation
// selects.
juce::StringArray divisionChoiceNames() { return { "1/1", "1/2", "1/4", "1/8", "1/16", "1/32", "1/64" }; }
juce::StringArray timingChoiceNames() { return { "Straight", "Dotted", "Triplet" }; }
juce::StringArray motionTypeNames() { return { "Static", "Rotate CW", "Rotate CCW", "Random", "Up-Down", "Float" }; }
juce::StringArray particlePatternNames() { return { "Sphere", "Horizontal", "Vertical", "Soundscape 3D" }; }
juce::StringArray particleDistributionNames() { return { "Linear", "Gaussian" }; }

namespace
{
// Numbers in parameter texts are the same in every host: a point before the
// decimals and no grouping, whatever locale the host process runs in (a
// comma there would read back as a different number). std::to_chars is
// defined to ignore the locale, unlike printf and streams.
juce::String numberText(double value, std::chars_format format, int precision)
{
    // Room for any float in fixed notation: the largest has 39 digits before the point, which with
    // sign and point leaves 23 for decimals.
    char text[64];
    const auto result = std::to_chars(text, text + sizeof(text), value, format, precision);
    // std::to_chars writes no terminating zero, so the length has to come from the end pointer it
    // returns.
    return juce::String(text, static_cast<size_t>(result.ptr - text));
}
} // namespace

// A positive digits gives a fixed number of decimals, so 12 with 1 digit reads "12.0 m". Zero or
// less takes the general format, where 35 reads "35 %" and 35.5 reads "35.5 %"; from a million up
// that format would switch to an exponent.
juce::String unitText(float value, int digits, const juce::String& unit)
{
    value += 0.0f; // turns -0 into 0: never show "-0"
    // With no digits asked for: six significant digits, no trailing zeros.
    const auto number = digits <= 0 ? numberText((double) value, std::chars_format::general, 6)
                                    : numberText((double) value, std::chars_format::fixed, digits);
    return number + " " + unit;
}

juce::String gainText(float value)
{
    // Tested before any formatting, so the bottom of the gain range reads as silence and not as a
    // level such as "-99.5".
    if (value <= silenceDb)
        return "-inf";
    return numberText((double) value, std::chars_format::fixed, 1);
}

// Half the control's travel covers 0 to 400 ms and the other half 400 to 5000 ms, which gives
// short delays the finer resolution.
juce::NormalisableRange<float> delayTimeRange()
{
    Range range(0.0f, 5000.0f, 0.1f);
    range.setSkewForCentre(400.0f);
    return range;
}

// Steps are whole units, and centre is the value at half travel: 120 Hz for the low cut's 20 to
// 1000. It must lie strictly between start and end, as the skew comes from the logarithm of its
// relative position.
juce::NormalisableRange<float> skewedRange(float start, float end, float centre)
{
    Range range(start, end, 1.0f);
    range.setSkewForCentre(centre);
    return range;
}

// Values are in per cent, not fractions, so code that needs a factor has to divide by 100. The
// step is 0.1, and the text shows the decimal only when there is one.
std::unique_ptr<juce::AudioParameterFloat> makePercentParameter(const juce::String& id, const juce::String& name,
                                                                float start, float end, float defaultValue)
{
    return makeUnitParameter(id, name, Range(start, end, 0.1f), defaultValue, 0, "%");
}

std::unique_ptr<juce::AudioParameterBool> makeSwitchParameter(const juce::String& id, const juce::String& name,
                                                              bool defaultValue)
{
    return std::make_unique<juce::AudioParameterBool>(pid(id), name, defaultValue);
}

} // namespace Parameters
