#include "Readouts.h"

#include "PluginEditor.h"
#include "Layouts.h"
#include "ParamIds.h"
#include "Parameters.h"
#include "Tempo.h"

namespace readouts
{
juce::String dot()
{
    // The two bytes are one UTF-8 character. Without fromUTF8, juce::String would take the literal
    // as plain ASCII and not join them.
    return juce::String::fromUTF8("\xc2\xb7");
}

juce::String degree()
{
    return juce::String::fromUTF8("\xc2\xb0");
}

juce::String milliseconds(double ms)
{
    if (ms < 100.0)
        return juce::String(ms, 1);
    return juce::String(juce::roundToInt(ms));
}

juce::String divisionLabel(int index)
{
    const auto names = Parameters::divisionChoiceNames();
    return juce::isPositiveAndBelow(index, names.size()) ? names[index] : juce::String("1/4");
}

juce::String timingName(int index)
{
    switch (index)
    {
        case 1: return "Dotted";
        case 2: return "Triplet";
        default: return "Straight";
    }
}

Status topBarStatus(bool bypassOn, bool wetKillActive)
{
    if (bypassOn)
        return { "BYPASSED", true };
    if (wetKillActive)
        return { "WET KILL", false };
    // Empty text and no highlight when neither state holds.
    return {};
}

namespace
{
juce::String bpmSuffix(bool synced, double bpm)
{
    // The gap before the @ belongs to the suffix, so callers can append the result unconditionally
    // and get no trailing spaces when sync is off.
    return synced ? "   @ " + juce::String(bpm, 1) + " BPM" : juce::String();
}
} // namespace

// The division and the tempo appear only when synced: subject TAP 3 at 250 ms reads "TAP 3  250
// ms" free, and gains the division before the time and "@ 120.0 BPM" after it when synced at 120.
juce::String readoutLine(const Readout& r)
{
    auto text = r.subject + "  ";
    if (r.synced)
        text << divisionLabel(r.division) << "  ";
    text << milliseconds(r.timeMs) << " ms";
    return text + bpmSuffix(r.synced, r.bpm);
}

juce::String particleReadoutLine(int activeParticles, double particleTimeMs, bool synced, double bpm)
{
    return juce::String(activeParticles) + " particles  " + milliseconds(particleTimeMs) + " ms"
           + bpmSuffix(synced, bpm);
}

double roomTravelMs(double roomSizeMetres)
{
    // Metres over 343 m/s gives seconds, then milliseconds: 10 m takes about 29.2 ms. The clamp
    // bounds the result to roughly 8.7 to 116.6 ms.
    return juce::jlimit(3.0, 40.0, roomSizeMetres) / 343.0 * 1000.0;
}

juce::String wallSnapLine(double roomSizeMetres)
{
    return "WALL SNAP " + dot() + " " + juce::String(roomSizeMetres, 1) + " m  " + dot() + " "
           + juce::String(roomTravelMs(roomSizeMetres), 1) + " ms";
}

juce::String killSentence()
{
    return "WET KILL " + dot() + " the delay layer is muted, the dry signal is kept";
}

juce::String wetLine(float wetPercent)
{
    return "WET " + dot() + " " + juce::String(juce::roundToInt(wetPercent)) + " %";
}

juce::String countsLine(int numChannels)
{
    const auto sep = "  " + dot() + "  ";
    return "16 taps" + sep + "100 particles" + sep + juce::String(numChannels) + " channels";
}

juce::String ordinal(int n)
{
    const int lastTwo = n % 100;
    const int last = lastTwo % 10;
    const bool teen = lastTwo >= 11 && lastTwo <= 13;
    const char* suffix = teen ? "th" : last == 1 ? "st" : last == 2 ? "nd" : last == 3 ? "rd" : "th";
    return juce::String(n) + suffix;
}

juce::String formatName(int layoutKind)
{
    if (orvane::isAmbisonic(layoutKind))
        return "Ambisonics, " + ordinal(orvane::ambisonicOrder(layoutKind)) + " order";
    return "7.1.4";
}

// A field's name alone: with "Multichannel" before it the line would run
// past the brand panel's rule.
juce::String subtitle(int layoutKind)
{
    if (orvane::isAmbisonic(layoutKind))
        return formatName(layoutKind);
    return "Multichannel " + dot() + " " + formatName(layoutKind);
}

juce::String footerFormat(int layoutKind, double sampleRate, int numChannels)
{
    const auto sep = "  " + dot() + "  ";
    return formatName(layoutKind) + sep + juce::String(sampleRate / 1000.0, 1) + " kHz" + sep + juce::String(numChannels) + " ch";
}

juce::String footerHint()
{
    return "Shift+drag fine " + dot() + " click value to type " + dot() + " double-click default";
}

juce::String headLine(const juce::String& loadedName)
{
    return "HEAD " + dot() + " " + (loadedName.isEmpty() ? juce::String("MIT KEMAR (BUILT-IN)") : loadedName);
}

juce::String headReading()
{
    return "HEAD " + dot() + " " + juce::String::fromUTF8("reading\xe2\x80\xa6");
}

juce::String brand()
{
    return "ZELLWIN";
}
} // namespace readouts

//==============================================================================
// The editor's lines, from its snapshot and the parameters' raw values.

juce::String ZellwinOrvaneTavrineEditor::readoutText() const
{
    using namespace ParamIds;
    const bool synced = raw("tempoSync") > 0.5f;
    const double bpm = raw("bpm");
    const double swing = raw("swing");

    if (page == particlesPage)
        return readouts::particleReadoutLine(snapshot.activeParticles, raw("particleTime"), synced, bpm);

    readouts::Readout r;
    r.synced = synced;
    r.bpm = bpm;
    int timing = 0;
    if (page == tapsPage)
    {
        const int t = selectedTap;
        r.subject = "TAP " + juce::String(t + 1);
        r.division = (int) raw(tapId(t, TapField::Division));
        timing = (int) raw(tapId(t, TapField::Timing));
        r.timeMs = juce::isPositiveAndBelow(t, orvane::numTaps) ? (double) snapshot.tapTimesMs[t] : 0.0;
    }
    else
    {
        const int c = selectedChannel;
        r.subject = orvane::channelName(snapshot.speakerKind(), c);
        r.division = (int) raw(channelId(c, ChannelField::Division));
        timing = (int) raw(channelId(c, ChannelField::Timing));
        r.timeMs = raw(channelId(c, ChannelField::Time));
    }
    if (synced)
        r.timeMs = orvane::divisionToMs(bpm, r.division, timing, swing);
    return readouts::readoutLine(r);
}

juce::String ZellwinOrvaneTavrineEditor::wallSnapText() const
{
    return snapshot.wallSnapActive ? readouts::wallSnapLine(snapshot.roomSizeMetres) : juce::String();
}

juce::String ZellwinOrvaneTavrineEditor::mixStatusText() const
{
    // The kill sentence comes first and shows in both sizes; the wet percentage is written only in
    // the detail window.
    if (snapshot.wetKillActive)
        return readouts::killSentence();
    return detail ? readouts::wetLine(snapshot.wetPercent) : juce::String();
}

juce::String ZellwinOrvaneTavrineEditor::countsText() const
{
    // The channel voices are counted: on an Ambisonics field, the twelve of
    // its virtual set rather than the field's own channels.
    const int channels = orvane::isAmbisonic(snapshot.layoutKind) ? snapshot.speakerCount() : snapshot.numChannels;
    return detail ? readouts::countsLine(channels) : juce::String();
}

juce::String ZellwinOrvaneTavrineEditor::footerFormatText() const
{
    return readouts::footerFormat(snapshot.layoutKind, snapshot.sampleRate, snapshot.numChannels);
}

void ZellwinOrvaneTavrineEditor::paintReadoutLines(juce::Graphics& g) const
{
    // 288 is the 262 px left edge plus a 26 px right margin, so b is 692 in the compact window and
    // 912 in the detail one. It stops at 0 while the window is narrower than that.
    const float b = (float) juce::jmax(0, getWidth() - 288);
    // k is the readout's offset from the left edge: it starts at x 692 in the compact window and
    // 926 in the detail one, and b - k makes it end at the right margin.
    const float k = detail ? 664.0f : 430.0f;
    const float y0 = detail ? 112.0f : 102.0f;
    zwui::drawCaption(g, readoutText(), { 262.0f + k, y0 - 2.0f, b - k, 22.0f }, juce::Justification::centredLeft,
                      zwui::palette::inkSoft, 11.0f);

    // In the compact window the line stands under the readout, clear of the
    // page's caption and of the tap grid.
    const auto wallSnapArea = detail ? juce::Rectangle<float>(262.0f, y0 + 27.0f, 400.0f, 17.0f)
                                     : juce::Rectangle<float>(262.0f + k, y0 + 21.0f, b - k, 16.0f);
    if (snapshot.wallSnapActive)
        zwui::drawCaption(g, wallSnapText(), wallSnapArea, juce::Justification::centredLeft, accent(), 10.5f);
}

// The hint takes the footer's room between the format and the brand. Where
// it is longer than that room (the compact window) it moves to a line of its
// own under the footer, ending under the brand.
juce::Rectangle<float> ZellwinOrvaneTavrineEditor::footerHintArea() const
{
    constexpr float gap = 16.0f;
    const float b = (float) juce::jmax(0, getWidth() - 288);
    const float yf = (float) getHeight() - 52.0f;
    // Measured from the current text at the same 11 pt size the footer is drawn with. Sample rate
    // and channel count change its width, so the hint's place is worked out anew on every paint.
    const float formatEnd = 262.0f + zwui::captionWidth(footerFormatText(), 11.0f) + gap;
    // 84 is the width of the brand's box in paintMixStatusAndFooter; the two must change together
    // or the hint can run into the brand.
    const float brandStart = 262.0f + b - 84.0f - gap;
    if (zwui::captionWidth(readouts::footerHint(), 10.5f) <= brandStart - formatEnd)
        return { formatEnd, yf - 1.0f, brandStart - formatEnd, 18.0f };
    return { 262.0f, yf + 16.0f, b, 18.0f };
}

// A line of its own under the footer, as wide as the window lets it be: a
// refused file's reason is a sentence with the file's name in it. In the
// compact window the HEAD button ends the line.
juce::Rectangle<float> ZellwinOrvaneTavrineEditor::headTextArea() const
{
    constexpr float gap = 16.0f;
    const float b = (float) juce::jmax(0, getWidth() - 288);
    const float y = (float) getHeight() - 33.0f;
    const float end = detail ? 262.0f + b : (float) headButton.getX() - gap;
    return { 262.0f, y, juce::jmax(0.0f, end - 262.0f), 20.0f };
}

// A set's name and a file's name can be of any length: the line is squeezed
// and at the last cut short to stay in its place, the whole of it in the
// HEAD button's tooltip. A refusal is a sentence about a file, kept in its
// own case so the file's name reads as it is spelt.
void ZellwinOrvaneTavrineEditor::paintHeadLine(juce::Graphics& g) const
{
    if (headLine.text.isEmpty())
        return;
    const auto area = headTextArea().toNearestInt();
    if (headLine.refused)
    {
        g.setColour(accent());
        g.setFont(zwui::textFont(11.5f));
        g.drawFittedText(headLine.text, area, juce::Justification::centredLeft, 1, 0.7f);
        return;
    }
    g.setColour(zwui::palette::inkSoft);
    g.setFont(zwui::textFont(10.5f, false, 0.14f));
    g.drawFittedText(headLine.text.toUpperCase(), area, juce::Justification::centredLeft, 1, 0.7f);
}

void ZellwinOrvaneTavrineEditor::paintMixStatusAndFooter(juce::Graphics& g) const
{
    const float b = (float) juce::jmax(0, getWidth() - 288);
    g.setColour(zwui::palette::rule);
    g.fillRect(262.0f, detail ? 590.0f : 306.0f, b, 1.0f);

    const float statusY = detail ? 711.0f : 407.0f;
    if (snapshot.wetKillActive)
        zwui::drawCaption(g, mixStatusText(), { 262.0f, statusY, 440.0f, 16.0f }, juce::Justification::centredLeft,
                          accent(), 10.5f);
    else if (detail)
        zwui::drawCaption(g, mixStatusText(), { 262.0f, statusY, 440.0f, 16.0f }, juce::Justification::centredLeft,
                          zwui::palette::inkSoft, 10.5f);
    if (detail)
        zwui::drawCaption(g, countsText(), { 712.0f, 711.0f, 340.0f, 16.0f }, juce::Justification::centredLeft,
                          zwui::palette::inkSoft, 10.5f);

    const float yf = (float) getHeight() - 52.0f;
    zwui::drawCaption(g, footerFormatText(), { 262.0f, yf - 1.0f, 0.45f * b, 18.0f },
                      juce::Justification::centredLeft, zwui::palette::inkSoft, 11.0f);
    zwui::drawCaption(g, readouts::footerHint(), footerHintArea(), juce::Justification::centredRight,
                      zwui::palette::inkSoft, 10.5f);
    paintHeadLine(g);

    g.setColour(zwui::palette::ink);
    g.setFont(zwui::figureFont(12.0f, true, 0.11f));
    g.drawText(readouts::brand(), juce::Rectangle<float>(262.0f + b - 84.0f, yf, 84.0f, 16.0f),
               juce::Justification::centredRight, false);
}
