#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// The six layouts as WAV files carry them. The plug-in's buffer follows the
// framework's channel-set order (7.1.4: L R C LFE Lss Rss Ltf Rtf Ltr Rtr Lrs
// Rrs); a WAV file orders its channels by the bit of each speaker in the
// channel mask (FL FR FC LFE BL BR SL SR TFL TFR TBL TBR). These tables
// translate one into the other.
namespace orvane::render
{

struct WavLayout
{
    juce::String name;        // "mono", "stereo", "5.1", "7.1", "7.1.2", "7.1.4"
    int kind = 0;             // the engine's LayoutKind
    int numChannels = 0;
    std::vector<int> bufferIndexOfWavChannel; // WAV channel w holds buffer channel [w]
    juce::uint32 channelMask = 0;              // the WAVE_FORMAT_EXTENSIBLE mask (0: none)

    // A channel set whose framework types, written by the framework's WAV
    // writer, give exactly `channelMask`, in WAV channel order.
    juce::AudioChannelSet writerChannelSet() const;
};

// Null for a name that is not one of the six.
const WavLayout* wavLayoutNamed(const juce::String& name);

// The layout of a channel count, null when no layout has that many channels.
const WavLayout* wavLayoutForChannels(int numChannels);

// All six names, for messages ("mono, stereo, 5.1, 7.1, 7.1.2, 7.1.4").
juce::String wavLayoutNames();

// Buffer channel of a channel named as the layout names it ("Lrs"), or given
// as a 1-based WAV channel number ("5"). -1 when neither.
int bufferChannelNamed(const WavLayout& layout, const juce::String& name);

// The documented upmix of a source to the layout, in buffer order:
// - as many channels as the layout: taken as WAV-ordered and re-ordered;
// - mono into the mono layout: as is; mono into any other layout: L and R,
//   each at -3 dB; every other channel silent;
// - stereo into the mono layout: (L + R) / 2; stereo into any other layout:
//   L to L, R to R, every other channel silent.
// Returns false (leaving `out` alone) for any other channel count.
bool upmixToLayout(const juce::AudioBuffer<float>& source, const WavLayout& layout, juce::AudioBuffer<float>& out);

} // namespace orvane::render
