/*
 * Builds a table of the hosted plug-in's parameters and uses it to turn a user's text into
 * normalised values. describeParameters pairs the ids in the saved state with the hosted
 * parameters and learns ranges, units and choices by asking each one for texts. findEntry then
 * picks an entry by id or name, and normalisedValueOf checks a value against that entry before the
 * plug-in converts it. Entries keep raw pointers to the plug-in's parameters, so the plug-in must
 * outlive the table. Bad input ends in fail(), which does not return.
 */
#include "ParameterTable.h"

#include "Failure.h"
#include "Options.h"
#include "PluginState.h"

#include <cmath>
#include <cstdlib>

namespace orvane::render
{
namespace
{
// "450 ms" -> 450; false for texts that do not start with a number followed by
// the end or a blank ("-inf", "1/4", "TAPS").
bool leadingNumber(const juce::String& text, double& value)
{
    return parseNumber(text.trim().upToFirstOccurrenceOf(" ", false, false), value);
}

// A gain writes its number without its unit ("-3.0"); shown with it.
juce::String withUnit(const juce::String& text, const juce::String& unit)
{
    double number = 0.0;
    // A text that already ends in the unit, or has no leading number, stays as it is: "450 ms" is
    // not doubled and "-inf" stays bare, while "-3.0" becomes "-3.0 dB".
    if (unit.isEmpty() || text.endsWith(unit) || ! leadingNumber(text, number))
        return text;
    return text + " " + unit;
}

juce::StringArray choiceNames(juce::AudioProcessorParameter& p)
{
    juce::StringArray names;
    const int steps = p.getNumSteps();
    // At least two steps keeps the divisor below from being zero, and the upper limit keeps
    // continuous parameters from being sampled. Three steps are read at 0, 0.5 and 1. Outside
    // these limits the list stays empty.
    if (steps >= 2 && steps <= 64)
        for (int k = 0; k < steps; ++k)
            names.addIfNotAlreadyThere(p.getText((float) k / (float) (steps - 1), 64));
    return names;
}

// The VST3 client of the framework gives each parameter the hash of its
// string id as its VST3 id; the hosting side reports that number.
juce::String vst3IdOf(const juce::String& id)
{
    // findParameter in Parameters.cpp makes the same conversion with the same flag; the two must
    // agree, or a parameter found by one is missed by the other.
    return juce::String(juce::VST3ClientExtensions::convertJuceParameterId(id, true));
}

// The framework's VST3 client reports an integer parameter as continuous, so
// the plug-in is asked: half a unit above the low end reads back whole when
// the parameter holds whole numbers only (a count, or a frequency in whole
// hertz).
bool takesWholeNumbers(juce::AudioProcessorParameter& p, double low)
{
    // With a low end of 0 the plug-in is asked for 0.5: a continuous parameter reads back "0.5"
    // and fails the test, a whole one reads back "0" or "1" and passes. Only the displayed text is
    // judged.
    double readBack = 0.0;
    const auto text = p.getText(p.getValueForText(juce::String(low + 0.5, 6)), 64);
    return leadingNumber(text, readBack) && std::abs(readBack - std::round(readBack)) < 1e-9;
}

ParameterEntry describe(const juce::String& id, juce::AudioProcessorParameter& p)
{
    ParameterEntry e;
    e.id = id;
    e.name = p.getName(256);
    e.unit = p.getLabel();
    e.parameter = &p;
    const auto lowText = p.getText(0.0f, 64), highText = p.getText(1.0f, 64);
    // Both ends are parsed in statements of their own, so that a failure at one end cannot
    // short-circuit the reading of the other.
    const bool numericHigh = leadingNumber(highText, e.high);
    const bool numericLow = leadingNumber(lowText, e.low);
    e.silentLow = lowText == "-inf";
    e.numeric = numericHigh && (numericLow || e.silentLow) && ! (lowText == "Off" && highText == "On");
    if (e.numeric)
    {
        e.lowText = withUnit(lowText, e.unit);
        e.highText = withUnit(highText, e.unit);
        // A low end of "-inf" gives no number to probe from, so such a parameter is never marked
        // whole.
        e.whole = ! e.silentLow && takesWholeNumbers(p, e.low);
    }
    else
        e.choices = choiceNames(p);
    e.defaultText = withUnit(p.getText(p.getDefaultValue(), 64), e.unit);
    return e;
}

// The units a value may be given in, for each unit a parameter shows, with
// what one of them is in the parameter's own unit.
struct UnitWord
{
    // Held as UTF-8 bytes, so readers convert it with String::fromUTF8 before comparing or showing
    // it.
    const char* word;
    // Multiplies the given number: "1.5 s" for a parameter in ms is 1.5 * 1000 = 1500.
    double factor;
};
struct UnitFamily
{
    const char* unit;
    std::vector<UnitWord> words;
};
const std::vector<UnitFamily>& unitFamilies()
{
    // Built once, on the first call, and kept for the whole run, so the pointers familyOf returns
    // stay valid.
    static const std::vector<UnitFamily> families {
        { "ms", { { "ms", 1.0 }, { "s", 1000.0 } } },
        { "Hz", { { "Hz", 1.0 }, { "kHz", 1000.0 } } },
        { "dB", { { "dB", 1.0 } } },
        { "%", { { "%", 1.0 } } },
        { "deg", { { "deg", 1.0 }, { "\xc2\xb0", 1.0 } } },
        { "m", { { "m", 1.0 } } },
        { "BPM", { { "BPM", 1.0 } } },
    };
    return families;
}

// Matches the label exactly, case included. Null, as for an empty label, means that only a plain
// number is accepted.
const UnitFamily* familyOf(const juce::String& unit)
{
    for (const auto& f : unitFamilies())
        if (unit == f.unit)
            return &f;
    return nullptr;
}

juce::String unitsAccepted(const ParameterEntry& e)
{
    const auto* family = familyOf(e.unit);
    if (family == nullptr)
        return "a plain number";
    juce::StringArray words;
    for (const auto& w : family->words)
        words.add(juce::String::fromUTF8(w.word));
    // The first word is the parameter's own unit and the rest are alternatives: "ms (or s)".
    return words.size() == 1 ? words[0] : words[0] + " (or " + words.joinIntoString(", ", 1) + ")";
}

// Splits "1.5kHz" into 1.5 and "kHz"; false when no number leads the text.
bool splitNumberAndUnit(const juce::String& text, double& number, juce::String& unit)
{
    const auto utf8 = text.trim().toStdString();
    // Checking the first character keeps out words strtod would accept, such as "nan". The cast is
    // needed because isdigit is undefined for negative char values.
    if (utf8.empty() || ! (std::isdigit((unsigned char) utf8[0]) || utf8[0] == '-' || utf8[0] == '+' || utf8[0] == '.'))
        return false;
    char* end = nullptr;
    number = std::strtod(utf8.c_str(), &end);
    // "-inf" gets past the first check and is refused here, as is a number too large for a double.
    if (end == utf8.c_str() || ! std::isfinite(number))
        return false;
    // end points into utf8, which must still be alive here.
    unit = juce::String::fromUTF8(end).trim();
    return true;
}

double plainValueOf(const ParameterEntry& e, const juce::String& text)
{
    double number = 0.0;
    juce::String unit;
    if (! splitNumberAndUnit(text, number, unit))
        fail("invalid value '" + text + "' for " + e.id + ": expected a number from " + e.lowText + " to " + e.highText);
    // A bare number is taken to be in the parameter's own unit.
    if (unit.isEmpty())
        return number;
    if (const auto* family = familyOf(e.unit))
        for (const auto& w : family->words)
            if (unit.equalsIgnoreCase(juce::String::fromUTF8(w.word)))
                return number * w.factor;
    fail("invalid value '" + text + "' for " + e.id + ": it takes " + unitsAccepted(e) + ", not '" + unit + "'");
}

juce::String suggestionsFor(const std::vector<ParameterEntry>& entries, const juce::String& text)
{
    juce::StringArray near;
    int more = 0;
    for (const auto& e : entries)
        if (e.name.containsIgnoreCase(text) || e.id.containsIgnoreCase(text))
        {
            // The first four matches are named and the others only counted, so six matches end in
            // "or 2 more".
            if (near.size() < 4)
                near.add("\"" + e.name + "\" (" + e.id + ")");
            else
                ++more;
        }
    if (near.isEmpty())
        return {};
    return "; did you mean " + near.joinIntoString(", ") + (more > 0 ? " or " + juce::String(more) + " more" : "")
           + "?";
}
} // namespace

juce::String ParameterEntry::rangeText() const
{
    if (! numeric)
        return choices.joinIntoString(", ");
    return lowText + " to " + highText + (whole ? ", whole numbers" : "");
}

std::vector<ParameterEntry> describeParameters(juce::AudioPluginInstance& plugin)
{
    juce::StringArray ids;
    PluginState state(plugin);
    for (auto* param : state.own()->getChildWithTagNameIterator("PARAM"))
        ids.add(param->getStringAttribute("id"));
    std::vector<ParameterEntry> entries;
    // Looping over the host's parameters outside and the ids inside gives the host's order. A
    // parameter whose VST3 id matches no id from the state is left out.
    for (auto* p : plugin.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(p))
            for (const auto& id : ids)
                if (vst3IdOf(id) == hosted->getParameterID())
                {
                    entries.push_back(describe(id, *p));
                    break;
                }
    return entries;
}

// The result refers into entries, so the vector must outlive it and stay unchanged while it is
// used.
const ParameterEntry& findEntry(const std::vector<ParameterEntry>& entries, const juce::String& idOrName)
{
    const auto text = idOrName.trim();
    // Exact ids are tried across the whole table first, so an earlier entry's name cannot shadow a
    // later entry's exact id.
    for (const auto& e : entries)
        if (e.id == text)
            return e;
    for (const auto& e : entries)
        if (e.id.equalsIgnoreCase(text) || e.name.equalsIgnoreCase(text))
            return e;
    fail("unknown parameter '" + text + "': no id or name is that (orvane-render --list-parameters lists them)"
         + suggestionsFor(entries, text));
}

float normalisedValueOf(const ParameterEntry& e, const juce::String& given)
{
    auto text = given.trim();
    auto& p = *e.parameter;
    if (! e.numeric)
    {
        // A choice or a switch, by its name in any case ("taps", "On").
        if (e.choices == juce::StringArray { "Off", "On" })
        {
            // These aliases apply only when the choices are exactly "Off" and "On"; elsewhere "1"
            // is looked up as a choice name.
            if (text == "1" || text.equalsIgnoreCase("true")) text = "On";
            if (text == "0" || text.equalsIgnoreCase("false")) text = "Off";
        }
        const int index = e.choices.indexOf(text, true);
        if (index < 0)
            fail("invalid value '" + text + "' for " + e.id + ": expected one of " + e.choices.joinIntoString(", "));
        // Passes the plug-in its own spelling of the choice, not the user's.
        return p.getValueForText(e.choices[index]);
    }

    // Must come before plainValueOf, which refuses anything that is not finite. The low end is
    // normalised 0.
    if (e.silentLow && (text.equalsIgnoreCase("-inf") || text.equalsIgnoreCase("-inf " + e.unit)
                        || text.equalsIgnoreCase("-inf" + e.unit)))
        return 0.0f;
    const double plain = plainValueOf(e, text);
    // Leaves room for rounding in unit conversion: a high end of 5000 allows 0.005 beyond either
    // limit, and one of 1 or less allows 0.000001. With a "-inf" low end there is no lower limit
    // to check.
    const double slack = 1e-6 * juce::jmax(1.0, std::abs(e.high));
    if (plain > e.high + slack || (! e.silentLow && plain < e.low - slack))
        fail("value " + text + " is out of range for " + e.id + " (" + e.lowText + " to " + e.highText + ")");
    if (e.whole && std::abs(plain - std::round(plain)) > 1e-9)
        fail("invalid value '" + text + "' for " + e.id + ": it takes whole numbers from " + e.lowText + " to "
             + e.highText);
    // The plug-in reads plain numbers in its own unit, with a point.
    return p.getValueForText(juce::String(plain, 6));
}

juce::String parameterListing(const std::vector<ParameterEntry>& entries)
{
    // The starting widths are the lengths of the headings "id", "name" and "default", so the
    // header fits even above an empty table.
    int idWidth = 2, nameWidth = 4, defaultWidth = 7;
    for (const auto& e : entries)
    {
        idWidth = juce::jmax(idWidth, e.id.length());
        nameWidth = juce::jmax(nameWidth, e.name.length());
        defaultWidth = juce::jmax(defaultWidth, e.defaultText.length());
    }
    auto row = [&](const juce::String& id, const juce::String& name, const juce::String& def, const juce::String& range) {
        // Two extra blanks separate the columns. The last column is not padded, so its width is
        // not measured.
        return id.paddedRight(' ', idWidth + 2) + name.paddedRight(' ', nameWidth + 2)
               + def.paddedRight(' ', defaultWidth + 2) + range + "\n";
    };
    juce::String text = row("id", "name", "default", "range or choices");
    for (const auto& e : entries)
        text << row(e.id, e.name, e.defaultText, e.rangeText());
    return text;
}

} // namespace orvane::render
