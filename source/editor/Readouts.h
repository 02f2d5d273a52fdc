#pragma once

#include <juce_core/juce_core.h>

// The number formats and fixed texts of the window's readout and status
// lines, kept apart from drawing so they can be read without a window.
namespace readouts
{
// "·" and "°" as the fonts know them.
juce::String dot();
juce::String degree();

// One decimal below 100 ms, none from 100 up: 62.5 but 250. Judged on the
// unrounded value, so 99.96 reads 100.0.
juce::String milliseconds(double ms);

// A truncated Division value as its label; anything off the list is 1/4.
juce::String divisionLabel(int index);
// A truncated Timing value as its name; anything off the list is Straight.
juce::String timingName(int index);

struct Status
{
    juce::String text;
    bool highlighted = false;
};
// Bypass outranks the wet kill: it silences more.
Status topBarStatus(bool bypassOn, bool wetKillActive);

// What the readout names: "TAP 3", a channel's short name.
struct Readout
{
    juce::String subject;
    bool synced = false;
    int division = 2;
    double timeMs = 0.0;
    double bpm = 120.0;
};
juce::String readoutLine(const Readout&);
juce::String particleReadoutLine(int activeParticles, double particleTimeMs, bool synced, double bpm);

// Sound needs this long to cross a room of the given size (3 to 40 m).
double roomTravelMs(double roomSizeMetres);
juce::String wallSnapLine(double roomSizeMetres);

juce::String killSentence();
juce::String wetLine(float wetPercent);
juce::String countsLine(int numChannels);

// "1st", "2nd", "3rd", "4th", ... "11th", "21st", for n from 1.
juce::String ordinal(int n);
// The format the window names in its footer and brand panel: "7.1.4", the
// widest bed the echoes are placed on, for every speaker layout; an
// Ambisonics field by its order ("Ambisonics, 3rd order"), since it has no
// bed of its own.
juce::String formatName(int layoutKind);
juce::String subtitle(int layoutKind);
juce::String footerFormat(int layoutKind, double sampleRate, int numChannels);
juce::String footerHint();
// The head Headphones renders through, by the name of the set it was loaded
// from; empty for the built-in head.
juce::String headLine(const juce::String& loadedName);
juce::String headReading();
juce::String brand();
} // namespace readouts
