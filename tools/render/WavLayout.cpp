#include "WavLayout.h"

#include <AmbisonicEncoder.h>
#include <Layouts.h>

#include <cmath>
#include <numeric>

namespace orvane::render
{
namespace
{
// WAV speaker bits (the channel mask of WAVE_FORMAT_EXTENSIBLE).
enum : juce::uint32
{
    FL = 0x1, FR = 0x2, FC = 0x4, LF = 0x8, BL = 0x10, BR = 0x20,
    SL = 0x200, SR = 0x400, TFL = 0x1000, TFR = 0x4000, TBL = 0x8000, TBR = 0x20000
};

WavLayout field(int order)
{
    const int channels = orvane::ambisonicChannelsOf(order);
    std::vector<int> acnOrder((size_t) channels);
    std::iota(acnOrder.begin(), acnOrder.end(), 0);
    return { "ambix" + juce::String(order), orvane::ambisonicLayout(order), channels, std::move(acnOrder), 0 };
}

const std::vector<WavLayout>& table()
{
    // Buffer orders (the engine's channel names):
    //   5.1    L R C LFE Ls Rs                     -> FL FR FC LFE BL BR
    //   7.1    L R C LFE Lss Rss Lrs Rrs           -> FL FR FC LFE BL=Lrs BR=Rrs SL=Lss SR=Rss
    //   7.1.2  ... Lrs Rrs Lts Rts                 -> 7.1, then TFL=Lts TFR=Rts (WAV has no top-side bits)
    //   7.1.4  L R C LFE Lss Rss Ltf Rtf Ltr Rtr Lrs Rrs
    //                                              -> 7.1, then TFL TFR TBL TBR
    static const std::vector<WavLayout> layouts {
        WavLayout { "mono", orvane::mono, 1, { 0 }, 0 },
        WavLayout { "stereo", orvane::stereo, 2, { 0, 1 }, 0 },
        WavLayout { "5.1", orvane::surround51, 6, { 0, 1, 2, 3, 4, 5 }, FL | FR | FC | LF | BL | BR },
        WavLayout { "7.1", orvane::surround71, 8, { 0, 1, 2, 3, 6, 7, 4, 5 }, FL | FR | FC | LF | BL | BR | SL | SR },
        WavLayout { "7.1.2", orvane::surround712, 10, { 0, 1, 2, 3, 6, 7, 4, 5, 8, 9 },
                    FL | FR | FC | LF | BL | BR | SL | SR | TFL | TFR },
        WavLayout { "7.1.4", orvane::surround714, 12, { 0, 1, 2, 3, 10, 11, 4, 5, 6, 7, 8, 9 },
                    FL | FR | FC | LF | BL | BR | SL | SR | TFL | TFR | TBL | TBR },
        field(1), field(2), field(3), field(4), field(5), field(6), field(7),
    };
    return layouts;
}

// Adds `gain` times the source channel, encoded at a direction of the
// plug-in's own (azimuth negative to the left), to every channel of a field.
void addEncoded(juce::AudioBuffer<float>& field, int order, const juce::AudioBuffer<float>& source, int channel,
                float azimuthDegrees, float gain)
{
    float gains[orvane::maxAmbisonicChannels] {};
    orvane::encodeAmbisonic(order, azimuthDegrees, 0.0, gains);
    for (int acn = 0; acn < field.getNumChannels(); ++acn)
        field.addFrom(acn, 0, source, channel, 0, source.getNumSamples(), gain * gains[acn]);
}
} // namespace

int WavLayout::ambisonicOrder() const { return orvane::ambisonicOrder(kind); }

juce::AudioChannelSet WavLayout::busChannelSet() const
{
    if (ambisonicOrder() > 0)
        return juce::AudioChannelSet::ambisonic(ambisonicOrder());
    switch (kind)
    {
        case orvane::mono: return juce::AudioChannelSet::mono();
        case orvane::stereo: return juce::AudioChannelSet::stereo();
        case orvane::surround51: return juce::AudioChannelSet::create5point1();
        case orvane::surround71: return juce::AudioChannelSet::create7point1();
        case orvane::surround712: return juce::AudioChannelSet::create7point1point2();
        default: return juce::AudioChannelSet::create7point1point4();
    }
}

juce::String WavLayout::describe() const
{
    if (ambisonicOrder() == 0)
        return name;
    return name + " (AmbiX, order " + juce::String(ambisonicOrder()) + ")";
}

juce::AudioChannelSet WavLayout::writerChannelSet() const
{
    // A field's channels are no speakers: the writer is given them as
    // discrete channels, which it writes without a mask (Outputs.cpp then
    // marks the file as extensible).
    if (channelMask == 0)
        return numChannels == 1   ? juce::AudioChannelSet::mono()
               : numChannels == 2 ? juce::AudioChannelSet::stereo()
                                  : juce::AudioChannelSet::discreteChannels(numChannels);
    // The framework's WAV writer sets mask bit (type - 1) for each channel type.
    juce::AudioChannelSet set;
    for (int bit = 0; bit < 32; ++bit)
        if ((channelMask >> bit) & 1u)
            set.addChannel((juce::AudioChannelSet::ChannelType) (bit + 1));
    return set;
}

const WavLayout* wavLayoutNamed(const juce::String& name)
{
    for (auto& l : table())
        if (l.name == name.trim().toLowerCase())
            return &l;
    return nullptr;
}

const WavLayout* wavLayoutForChannels(int numChannels)
{
    for (auto& l : table())
        if (l.numChannels == numChannels)
            return &l;
    return nullptr;
}

juce::String wavLayoutNames()
{
    juce::StringArray names;
    for (auto& l : table())
        names.add(l.name);
    return names.joinIntoString(", ");
}

int bufferChannelNamed(const WavLayout& layout, const juce::String& name)
{
    for (int b = 0; b < layout.numChannels; ++b)
        if (name.equalsIgnoreCase(orvane::channelName(layout.kind, b)))
            return b;
    if (name.containsOnly("0123456789") && name.isNotEmpty())
    {
        const int w = name.getIntValue() - 1;
        if (w >= 0 && w < layout.numChannels)
            return layout.bufferIndexOfWavChannel[(size_t) w];
    }
    return -1;
}

juce::String channelNamesInWavOrder(const WavLayout& layout)
{
    if (layout.ambisonicOrder() > 0)
        return juce::String(orvane::channelName(layout.kind, 0)) + " to "
               + orvane::channelName(layout.kind, layout.numChannels - 1);
    juce::StringArray names;
    for (int w = 0; w < layout.numChannels; ++w)
        names.add(orvane::channelName(layout.kind, layout.bufferIndexOfWavChannel[(size_t) w]));
    return names.joinIntoString(" ");
}

bool upmixToLayout(const juce::AudioBuffer<float>& source, const WavLayout& layout, juce::AudioBuffer<float>& out)
{
    const int n = source.getNumSamples();
    const int inChannels = source.getNumChannels();
    if (inChannels != layout.numChannels && inChannels != 1 && inChannels != 2)
        return false;

    out.setSize(layout.numChannels, n);
    out.clear();
    const int order = layout.ambisonicOrder();
    if (inChannels == layout.numChannels)
    {
        for (int w = 0; w < inChannels; ++w)
            out.copyFrom(layout.bufferIndexOfWavChannel[(size_t) w], 0, source, w, 0, n);
    }
    else if (order > 0 && inChannels == 1)
        addEncoded(out, order, source, 0, 0.0f, 1.0f);
    else if (order > 0) // stereo into a field: the pair's speakers, each at its full level
    {
        addEncoded(out, order, source, 0, -30.0f, 1.0f);
        addEncoded(out, order, source, 1, 30.0f, 1.0f);
    }
    else if (layout.numChannels == 1) // stereo into mono
    {
        out.addFrom(0, 0, source, 0, 0, n, 0.5f);
        out.addFrom(0, 0, source, 1, 0, n, 0.5f);
    }
    else if (inChannels == 1)
    {
        const float minus3dB = std::sqrt(0.5f);
        out.addFrom(0, 0, source, 0, 0, n, minus3dB);
        out.addFrom(1, 0, source, 0, 0, n, minus3dB);
    }
    else
    {
        out.copyFrom(0, 0, source, 0, 0, n);
        out.copyFrom(1, 0, source, 1, 0, n);
    }
    return true;
}

} // namespace orvane::render
