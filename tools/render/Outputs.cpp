#include "Outputs.h"

#include "Failure.h"
#include "Parameters.h"

#include <Layouts.h>

#include <cmath>
#include <cstring>

namespace orvane::render
{

WavSink::WavSink(const PendingFile& f, const WavLayout& l, double sampleRate, int bits)
    : file(f), layout(l), peak((size_t) l.numChannels, 0.0), sumSquares((size_t) l.numChannels, 0.0)
{
    auto stream = std::make_unique<juce::FileOutputStream>(file.temp);
    if (! stream->openedOk())
        fail("cannot write '" + file.final.getFullPathName() + "'", hostError);
    juce::WavAudioFormat wav;
    writer.reset(wav.createWriterFor(stream.get(), sampleRate, layout.writerChannelSet(), bits, {}, 0));
    if (writer == nullptr)
        fail("cannot write a " + juce::String(bits) + "-bit WAV at " + juce::String(sampleRate) + " Hz", hostError);
    stream.release(); // the writer owns it now
}

void WavSink::write(const juce::AudioBuffer<float>& buffer, int start, int n)
{
    scratch.setSize(layout.numChannels, n, false, false, true);
    for (int w = 0; w < layout.numChannels; ++w)
    {
        const int b = layout.bufferIndexOfWavChannel[(size_t) w];
        scratch.copyFrom(w, 0, buffer, b, start, n);
        const float* d = scratch.getReadPointer(w);
        for (int i = 0; i < n; ++i)
        {
            peak[(size_t) w] = juce::jmax(peak[(size_t) w], (double) std::abs(d[i]));
            sumSquares[(size_t) w] += (double) d[i] * d[i];
        }
    }
    if (! writer->writeFromAudioSampleBuffer(scratch, 0, n))
        fail("cannot write '" + file.final.getFullPathName() + "'", hostError);
    count += n;
}

namespace
{
// The framework's writer puts a file without a channel mask in the plain
// format, which WAV allows for one or two channels of up to 16 bits only; a
// field's file is WAVE_FORMAT_EXTENSIBLE with a mask of 0, "no speaker
// positions", as AmbiX readers expect. The writer pads its plain header with
// a JUNK chunk so that the extensible one (24 bytes longer) fits in its
// place, which is what lets this rewrite it where it is. A file past 4 GB is
// RF64, which the writer already makes extensible, with the mask of discrete
// channels: 0.
bool markExtensibleWithoutMask(const juce::File& wav)
{
    juce::MemoryBlock head;
    {
        juce::FileInputStream in(wav);
        if (! in.openedOk() || in.readIntoMemoryBlock(head, 96) != 96)
            return false;
    }
    auto* h = static_cast<juce::uint8*>(head.getData());
    auto tagAt = [&](int at, const char* tag) { return std::memcmp(h + at, tag, 4) == 0; };
    auto u32At = [&](int at) { return juce::ByteOrder::littleEndianInt(h + at); };
    if (tagAt(0, "RF64"))
        return true;
    if (! tagAt(0, "RIFF") || ! tagAt(12, "JUNK") || u32At(16) != 52 || ! tagAt(72, "fmt ") || u32At(76) != 16)
        return false;

    const int bits = (int) juce::ByteOrder::littleEndianShort(h + 94);
    juce::MemoryOutputStream fmt;
    fmt.write("JUNK", 4);
    fmt.writeInt(28);
    fmt.writeRepeatedByte(0, 28);
    fmt.write("fmt ", 4);
    fmt.writeInt(40);
    fmt.writeShort((short) (juce::uint16) 0xfffe);
    fmt.write(h + 82, 14); // channels, rate, bytes per second, block align, bits
    fmt.writeShort(22);    // the extension's size
    fmt.writeShort((short) bits);
    fmt.writeInt(0); // dwChannelMask: no speakers
    // The sub-format GUID: PCM (1) or IEEE float (3), then the WAV base GUID.
    fmt.writeInt(bits < 32 ? 1 : 3);
    const juce::uint8 base[] { 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
    fmt.write(base, sizeof base);
    jassert(fmt.getDataSize() == 84);

    juce::FileOutputStream out(wav);
    if (! out.openedOk() || ! out.setPosition(12) || ! out.write(fmt.getData(), fmt.getDataSize()))
        return false;
    out.flush();
    return out.getStatus().wasOk();
}
} // namespace

void WavSink::finish()
{
    writer.reset(); // finishes the header
    if (layout.ambisonicOrder() > 0 && ! markExtensibleWithoutMask(file.temp))
        fail("cannot write the Ambisonics header of '" + file.final.getFullPathName() + "'", hostError);
}

juce::String WavSink::levels() const
{
    juce::StringArray parts;
    // A peak of 0.5 reads "-6.0". Exact zero reads "-inf" instead of the -200 dB floor of the
    // conversion.
    auto db = [](double g) { return g > 0.0 ? juce::String(juce::Decibels::gainToDecibels(g, -200.0), 1) : juce::String("-inf"); };
    for (int w = 0; w < layout.numChannels; ++w)
    {
        // With nothing written the RMS is taken as 0, which avoids dividing by zero and prints
        // "-inf".
        const double rms = count > 0 ? std::sqrt(sumSquares[(size_t) w] / (double) count) : 0.0;
        parts.add(juce::String(orvane::channelName(layout.kind, layout.bufferIndexOfWavChannel[(size_t) w]))
                  + " peak " + db(peak[(size_t) w]) + " rms " + db(rms));
    }
    return parts.joinIntoString(", ") + " dBFS";
}

void writeData(const PendingFile& file, const void* data, size_t size)
{
    juce::FileOutputStream out(file.temp);
    if (! out.openedOk() || ! out.setPosition(0) || ! out.truncate().wasOk() || ! out.write(data, size))
        fail("cannot write '" + file.final.getFullPathName() + "'", hostError);
    out.flush();
    if (! out.getStatus().wasOk())
        fail("cannot write '" + file.final.getFullPathName() + "'", hostError);
}

void ImpulseResponse::append(const juce::AudioBuffer<float>& block, int start, int n)
{
    // Grows to at least double, so many small appends do not copy the whole response each time.
    // With blocks of 512 the sizes run 512, 1024, 2048. The buffer is therefore often longer than
    // the response, and only the first length frames count.
    if (response.getNumSamples() < length + n)
        response.setSize(layout.numChannels, (int) juce::jmax<juce::int64>(length + n, 2 * response.getNumSamples()), true, true, true);
    for (int c = 0; c < layout.numChannels; ++c)
        response.copyFrom(c, (int) length, block, c, start, n);
    length += n;
}

void ImpulseResponse::writeEchogram(double sampleRate, const juce::String& title, const PendingFile& file) const
{
    // Rows in WAV order, as a player lists the channels.
    juce::AudioBuffer<float> rows(layout.numChannels, (int) juce::jmax<juce::int64>(1, length));
    rows.clear();
    juce::StringArray names;
    for (int w = 0; w < layout.numChannels; ++w)
    {
        const int b = layout.bufferIndexOfWavChannel[(size_t) w];
        names.add(orvane::channelName(layout.kind, b));
        if (length > 0)
            rows.copyFrom(w, 0, response, b, 0, (int) length);
    }
    // A field's orders start at ACN 1, 4, 9, ...: n^2.
    std::vector<int> orderStarts;
    for (int order = 1; order <= layout.ambisonicOrder(); ++order)
        orderStarts.push_back(order * order);
    writePicture(drawEchogram(rows, sampleRate, names, "impulse response | " + title, orderStarts), file);
}

TopView describeTopView(juce::AudioPluginInstance& plugin, const WavLayout& layout, const juce::String& title)
{
    TopView view;
    view.title = title;
    // For headphones the echoes are placed among the virtual 7.1.4 set the
    // ears hear, not the stereo pair; on a field, among the virtual 7.1.4 set
    // the track is heard through, whose directions the echoes are encoded at.
    const bool field = layout.ambisonicOrder() > 0;
    const int speakerKind = rendersForHeadphones(plugin, layout.name) ? (int) orvane::surround714
                                                                      : (int) orvane::speakerLayout(layout.kind);
    for (int b = 0; b < orvane::channelCount(speakerKind); ++b)
    {
        const auto s = orvane::speakerPosition(speakerKind, b);
        if (field && ! s.positional)
            continue; // the virtual LFE hears nothing of the field
        view.speakers.push_back({ orvane::channelName(speakerKind, b), s.azimuth, s.elevation, s.positional });
    }
    auto text = [&](const juce::String& id) {
        auto* p = findParameter(plugin, id);
        return p != nullptr ? currentText(*p) : juce::String();
    };
    auto plain = [&](const juce::String& id) {
        auto* p = findParameter(plugin, id);
        return p != nullptr ? (float) currentPlain(*p) : 0.0f;
    };
    const auto mode = text("mode");
    const auto motion = text("motionType");
    const auto motionNote = motion == "Static" ? juce::String() : "; motion " + motion + ": positions at the start";
    if (mode == "TAPS")
    {
        for (int t = 1; t <= 16; ++t)
        {
            const auto prefix = "tap" + juce::String(t);
            if (text(prefix + "On") != "On")
                continue;
            // Radius: the tap's distance setting, 0 % near the listener, 100 % at the ring.
            view.echoes.push_back({ "T" + juce::String(t), plain(prefix + "Azimuth"), plain(prefix + "Elevation"),
                                    0.3f + 0.7f * plain(prefix + "Distance") / 100.0f, text(prefix + "Time") });
        }
        view.note = "taps at their azimuth; nearer the centre: higher elevation or smaller distance" + motionNote;
    }
    else if (mode == "PARTICLES")
    {
        view.cloud = true;
        view.cloudAzimuth = plain("particleAzimuth");
        view.cloudElevation = plain("particleElevation");
        view.cloudSpread = plain("particlePanDiv");
        view.note = text("particleCount") + " particles, pattern " + text("particlePattern")
                    + ": the cloud places them itself; shown are the field centre and the pan spread" + motionNote;
    }
    else
    {
        // A field has the twelve channel voices of its virtual set.
        for (int b = 0; b < (field ? orvane::channelCount(speakerKind) : layout.numChannels); ++b)
        {
            const auto prefix = "ch" + juce::String(b + 1);
            if (text(prefix + "Active") != "On")
                continue;
            const auto s = orvane::speakerPosition(speakerKind, b);
            if (field && ! s.positional)
                continue; // the virtual LFE hears nothing of the field
            view.echoes.push_back({ "CH" + juce::String(b + 1), s.azimuth, s.elevation, s.positional ? 0.85f : 0.0f,
                                    text(prefix + "Time") });
        }
        view.note = field ? "channels mode: every virtual speaker's echo, encoded at its direction"
                          : "channels mode: every channel echoes in its own speaker";
    }
    if (field)
        view.note += "\nAmbisonics field: heard through, and encoded at, the virtual 7.1.4 set shown";
    return view;
}

void writePicture(const juce::Image& image, const PendingFile& file)
{
    if (! writePng(image, file.temp))
        fail("cannot write '" + file.final.getFullPathName() + "'", hostError);
}

} // namespace orvane::render
