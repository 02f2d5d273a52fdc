#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// The layouts as WAV files carry them. The plug-in's buffer follows the
// framework's channel-set order (7.1.4: L R C LFE Lss Rss Ltf Rtf Ltr Rtr Lrs
// Rrs); a WAV file orders its channels by the bit of each speaker in the
// channel mask (FL FR FC LFE BL BR SL SR TFL TFR TBL TBR). These tables
// translate one into the other. An Ambisonics field (AmbiX: ACN order, SN3D)
// has no speakers: its channels stay in ACN order and its file carries mask 0.
namespace orvane::render
{

struct WavLayout
{
    juce::String name;        // "mono", "stereo", "5.1", "7.1", "7.1.2", "7.1.4", "ambix1" .. "ambix7"
    int kind = 0;             // the engine's LayoutKind
    int numChannels = 0;
    std::vector<int> bufferIndexOfWavChannel; // WAV channel w holds buffer channel [w]
    juce::uint32 channelMask = 0;              // the WAVE_FORMAT_EXTENSIBLE mask (0: none)

    // A channel set whose framework types, written by the framework's WAV
    // writer, give exactly `channelMask`, in WAV channel order.
    juce::AudioChannelSet writerChannelSet() const;

    // 1 to 7 for an Ambisonics field, 0 for a speaker layout.
    int ambisonicOrder() const;
    // The main buses' channel set a host offers the plug-in for this layout.
    juce::AudioChannelSet busChannelSet() const;
    // The name, and for a field what it is: "ambix3 (AmbiX, order 3)".
    juce::String describe() const;
};

// Null for a name that is not one of the layouts.
const WavLayout* wavLayoutNamed(const juce::String& name);

// The layout of a channel count, null when no layout has that many channels.
// No two layouts share a count: 4, 9, 16 ... 64 channels are fields.
const WavLayout* wavLayoutForChannels(int numChannels);

// All the names, for messages ("mono, stereo, 5.1, ..., ambix1, ..., ambix7").
juce::String wavLayoutNames();

// Buffer channel of a channel named as the layout names it ("Lrs"), or given
// as a 1-based WAV channel number ("5"). -1 when neither.
int bufferChannelNamed(const WavLayout& layout, const juce::String& name);

// The names bufferChannelNamed takes, in WAV order: "L R C LFE Ls Rs", and
// for a field "ACN 0 to ACN 15".
juce::String channelNamesInWavOrder(const WavLayout& layout);

// The documented upmix of a source to the layout, in buffer order:
// - as many channels as the layout: taken as WAV-ordered and re-ordered (a
//   field's ACN order is its WAV order);
// - mono into the mono layout: as is; mono into a field: encoded straight
//   ahead at the field's order, so W is the source itself; mono into any
//   other layout: L and R, each at -3 dB; every other channel silent;
// - stereo into the mono layout: (L + R) / 2; stereo into a field: L and R
//   encoded as the two speakers of a stereo pair, at -30 and +30 degrees, at
//   the field's order, so W is L + R; stereo into any other layout: L to L,
//   R to R, every other channel silent.
// Returns false (leaving `out` alone) for any other channel count.
bool upmixToLayout(const juce::AudioBuffer<float>& source, const WavLayout& layout, juce::AudioBuffer<float>& out);

} // namespace orvane::render
