#include "RenderTestSupport.h"

#include "HostSupport.h"
#include "Pictures.h"

#include "Fourier.h"
#include "../support/ThirdOctaves.h"

#include <Layouts.h>

#include <algorithm>
#include <cmath>

// orvane-render as a user runs it: the real program, real files in a
// temporary folder, the bundle built next to it.

namespace
{
// Frame numbers in the tests come from this rate: 300 ms is frame 14400.
constexpr double rate = 48000.0;
// About 0.7071, the gain each side gets when one channel is spread over two.
const float minus3dB = std::sqrt(0.5f);
// About 0.0000316, the level under which a render's automatic tail is cut.
const float silence = std::pow(10.0f, -90.0f / 20.0f);

// The WAV order of each layout, as the WAV format defines it by speaker bit
// (FL FR FC LFE BL BR SL SR TFL TFR TBL TBR), in the plug-in's channel names.
struct WavOrder
{
    // Also the exact text passed to --layout. A mask of 0 means that the file carries none.
    const char* layout;
    juce::uint32 mask;
    std::vector<const char*> names;
};
// The number of bits set in a mask equals the number of names: 0x2D63F has 12 bits set and twelve
// names follow. In 5.1 the surrounds take the back bits, whereas in 7.1 those belong to Lrs and
// Rrs and the side bits to Lss and Rss.
const std::vector<WavOrder> wavOrders {
    { "mono", 0, { "M" } },
    { "stereo", 0, { "L", "R" } },
    { "5.1", 0x3F, { "L", "R", "C", "LFE", "Ls", "Rs" } },
    { "7.1", 0x63F, { "L", "R", "C", "LFE", "Lrs", "Rrs", "Lss", "Rss" } },
    { "7.1.2", 0x563F, { "L", "R", "C", "LFE", "Lrs", "Rrs", "Lss", "Rss", "Lts", "Rts" } },
    { "7.1.4", 0x2D63F, { "L", "R", "C", "LFE", "Lrs", "Rrs", "Lss", "Rss", "Ltf", "Rtf", "Ltr", "Rtr" } },
};

// Returns a reference into the constant table, so it stays valid. An unknown name throws, which
// fails the test instead of comparing against the wrong order.
const WavOrder& wavOrder(const std::string& layout)
{
    for (auto& o : wavOrders)
        if (layout == o.layout)
            return o;
    throw std::runtime_error("no layout " + layout);
}

// The plug-in's buffer index of a channel name.
int bufferIndex(int kind, const char* name)
{
    for (int i = 0; i < orvane::channelCount(kind); ++i)
        if (juce::String(orvane::channelName(kind, i)) == name)
            return i;
    // Not a usable index, so callers pass names that the layout has.
    return -1;
}

// Looks from the given frame to the end. Ties go to the lower index, so a fully silent file gives
// channel 0.
size_t loudestChannel(const WavFile& wav, size_t from)
{
    size_t best = 0;
    for (size_t c = 1; c < wav.samples.size(); ++c)
        if (magnitude(wav.samples[c], from, wav.frames()) > magnitude(wav.samples[best], from, wav.frames()))
            best = c;
    return best;
}

std::string joined(const std::vector<std::string>& args)
{
    std::string s;
    for (const auto& a : args)
        s += (s.empty() ? "" : " ") + a;
    return s;
}

std::string lastLine(const std::string& text)
{
    return juce::StringArray::fromLines(juce::String(text).trimEnd()).strings.getLast().toStdString();
}
// The arguments of a render wet only in taps mode with tap 1 alone of the
// default ones playing, at 100 ms and the given direction.
std::vector<std::string> oneTapAt(const std::string& layout, const std::string& azimuth,
                                  const std::string& elevation, const std::string& tail)
{
    std::vector<std::string> args { "--layout", layout, "--tail", tail, "-o", "out.wav",
                                    "--set", "mode=taps", "--set", "dryWet=100", "--set", "tap1Time=100",
                                    "--set", "tap1Azimuth=" + azimuth, "--set", "tap1Elevation=" + elevation };
    for (int t = 2; t <= 4; ++t)
        args.insert(args.end(), { "--set", "tap" + std::to_string(t) + "On=Off" });
    return args;
}
} // namespace

TEST_F(RenderTest, DefaultEchoOfAnImpulseOnLeftIsAt300Milliseconds)
{
    const auto r = run({ "--signal-channel", "L", "--tail", "1", "-o", "out.wav" });
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto wav = readWav(file("out.wav"));
    ASSERT_TRUE(wav.ok);
    EXPECT_EQ(wav.channels, 2) << "stereo by default";
    EXPECT_EQ(wav.formatTag, 3) << "32-bit float";
    EXPECT_EQ(wav.bits, 32);
    EXPECT_EQ(wav.sampleRate, 48000);
    EXPECT_EQ(wav.frames(), 1u + 48000u) << "one sample of impulse, then one second";
    // At 35 % wet the dry part is 1 - 0.35 = 0.65.
    EXPECT_NEAR(wav.samples[0][0], 0.65f, 1e-6f) << "dry at the default 35 % wet";
    // The search starts at frame 1 because the dry impulse on frame 0 is louder than the echo. 0.3
    // s at 48000 Hz is frame 14400.
    EXPECT_EQ(peakIndex(wav.samples[0], 1), 14400u);
    // The wet share of 0.35 at -3 dB is about 0.248.
    EXPECT_NEAR(wav.samples[0][14400], 0.35f * std::pow(10.0f, -3.0f / 20.0f), 1e-4f);
    // Exactly zero and not merely quiet: an echo of L must not leak into R.
    EXPECT_EQ(magnitude(wav.samples[1], 0, wav.frames()), 0.0f) << "nothing on R";
}

// Every layout: channel count, format and mask; and the channels in WAV
// order, checked where the plug-in itself puts the sound: a single tap at a
// speaker's position must come out of that speaker's WAV channel.
TEST_F(RenderTest, WavChannelMaskAndOrderFollowTheWavStandard)
{
    struct Case
    {
        std::string layout, azimuth, elevation;
        const char* speaker;
    };
    const Case cases[] {
        { "stereo", "30", "0", "R" },     { "5.1", "-110", "0", "Ls" },     { "5.1", "110", "0", "Rs" },
        { "7.1", "-150", "0", "Lrs" },    { "7.1", "100", "0", "Rss" },     { "7.1.2", "-90", "45", "Lts" },
        { "7.1.4", "-150", "0", "Lrs" },  { "7.1.4", "-100", "0", "Lss" },  { "7.1.4", "-45", "45", "Ltf" },
        { "7.1.4", "135", "45", "Rtr" },  { "7.1.4", "150", "0", "Rrs" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.layout + " tap at " + c.azimuth + "/" + c.elevation);
        const auto& order = wavOrder(c.layout);
        const auto r = run(oneTapAt(c.layout, c.azimuth, c.elevation, "0.3"));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto wav = readWav(file("out.wav"));
        ASSERT_TRUE(wav.ok);
        ASSERT_EQ(wav.channels, (int) order.names.size());
        EXPECT_EQ(wav.channelMask, order.mask);
        EXPECT_EQ(wav.formatTag == 0xFFFE ? wav.subFormat : wav.formatTag, 3) << "float samples";
        EXPECT_EQ(wav.formatTag == 0xFFFE, order.mask != 0) << "extensible format exactly when a mask is written";

        const auto loudest = loudestChannel(wav, 0);
        EXPECT_STREQ(order.names[loudest], c.speaker);
        EXPECT_GT(magnitude(wav.samples[loudest], 4700, 4900), 0.1f) << "the echo at 100 ms";
    }
}

// The program's samples are the samples a host gets from the same bundle:
// every WAV channel equals the buffer channel of the same speaker.
TEST_F(RenderTest, RenderMatchesTheBundleHostedInProcess)
{
    for (const std::string layout : { "5.1", "7.1.4" })
    {
        SCOPED_TRACE(layout);
        // The block size equals the one used for hosting below. The samples must match exactly, so
        // both sides should process the same stretches of audio.
        const auto r = run({ "--layout", layout, "--block", "256", "--tail", "1.5", "--set", "mode=TAPS",
                             "--signal-channel", "C", "-o", "out.wav" });
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto wav = readWav(file("out.wav"));
        ASSERT_TRUE(wav.ok);

        juce::String error;
        auto plugin = orvane::host::loadBundle(juce::File(ORVANE_BUNDLE_PATH), rate, 256, error);
        ASSERT_NE(plugin, nullptr) << error;
        ASSERT_TRUE(orvane::host::setLayout(*plugin, layout));
        // Finds the parameter by its displayed name and lets the plug-in turn the text into a
        // value, the same text the program was given.
        for (auto* p : plugin->getParameters())
            if (p->getName(64) == "Mode")
                p->setValueNotifyingHost(p->getValueForText("TAPS"));
        plugin->prepareToPlay(rate, 256);
        const int kind = layout == "5.1" ? orvane::surround51 : orvane::surround714;
        const int channels = orvane::channelCount(kind);
        // Takes its length from the rendered file, so both cover the same frames: one for the
        // impulse and 72000 for the tail.
        juce::AudioBuffer<float> buffer(channels, (int) wav.frames());
        buffer.clear();
        buffer.setSample(bufferIndex(kind, "C"), 0, 1.0f);
        juce::MidiBuffer midi;
        for (int start = 0; start < buffer.getNumSamples(); start += 256)
        {
            // A view into the large buffer, not a copy, so the output lands in place. The last
            // block is short: 72001 frames make 281 full blocks and 65 frames over.
            juce::AudioBuffer<float> block(buffer.getArrayOfWritePointers(), channels, start,
                                           juce::jmin(256, buffer.getNumSamples() - start));
            plugin->processBlock(block, midi);
        }
        plugin->releaseResources();

        const auto& order = wavOrder(layout);
        ASSERT_EQ(wav.channels, channels);
        // Two silent renders would also be equal, so the comparison counts only if there is sound.
        EXPECT_GT(buffer.getMagnitude(0, buffer.getNumSamples()), 0.1f);
        for (int w = 0; w < channels; ++w)
        {
            // The file's channel w and the plug-in's channel b are the same speaker, found by
            // name.
            const int b = bufferIndex(kind, order.names[(size_t) w]);
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_EQ(wav.samples[(size_t) w][(size_t) i], buffer.getSample(b, i))
                    << order.names[(size_t) w] << " sample " << i;
        }
    }
}

// The preset and --set paths reach the plug-in: channel 1's echo moves to the
// time they give, and the summary names the preset that is in force.
TEST_F(RenderTest, PresetAndSetReachThePlugin)
{
    struct Case
    {
        std::vector<std::string> args;
        // In frames: 21600 is 450 ms, 1200 is 25 ms, 18000 is 375 ms and 4800 is 100 ms.
        size_t echoAt;
        std::string presetInSummary;
    };
    // The third case shows that preset names are matched without regard to case. In the last,
    // --set wins over the preset, and because the values no longer match it the summary says
    // Custom.
    const Case cases[] {
        { { "--set", "ch1Time=450" }, 21600, "preset Custom" },
        { { "--preset", "Tight Doubler" }, 1200, "preset Tight Doubler" },
        { { "--preset", "wide stereo echo" }, 18000, "preset Wide Stereo Echo" },
        { { "--preset", "Tight Doubler", "--set", "ch1Time=100" }, 4800, "preset Custom" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(joined(c.args));
        // The impulse goes to L alone, so the first peak after frame 0 on that channel is channel
        // 1's echo.
        std::vector<std::string> args { "--signal-channel", "L", "--tail", "0.6", "-o", "out.wav" };
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = run(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto wav = readWav(file("out.wav"));
        ASSERT_TRUE(wav.ok);
        // A preset's high cut may move the peak by a sample.
        EXPECT_NEAR((double) peakIndex(wav.samples[0], 1), (double) c.echoAt, 2.0);
        EXPECT_NE(r.out.find(c.presetInSummary), std::string::npos) << r.out;
    }
}

// On a stereo track the rotating taps of a preset reach both ears for
// headphones, where the speaker rendering folds the rear onto L alone; on
// any other layout the choice changes nothing, and a warning says so.
TEST_F(RenderTest, OutputHeadphonesRendersAStereoTrackForTheEars)
{
    std::string lastErr;
    auto render = [&](const std::string& layout, const std::string& output, const std::string& name) {
        const auto r = run({ "--layout", layout, "--preset", "Rotating Cathedral", "--set", "output=" + output,
                             "--signal", "clicks", "--length", "1", "--tail", "2", "-o", name });
        EXPECT_EQ(r.exitCode, 0) << r.err;
        lastErr = r.err;
        return std::make_pair(r.out, readWav(file(name)));
    };
    const auto [speakersOut, speakers] = render("stereo", "Speakers", "speakers.wav");
    const auto [earsOut, ears] = render("stereo", "Headphones", "ears.wav");
    EXPECT_EQ(lastErr, "") << "no warning where Output acts";
    ASSERT_TRUE(speakers.ok && ears.ok);
    EXPECT_EQ(speakersOut.find("for headphones"), std::string::npos) << speakersOut;
    EXPECT_NE(earsOut.find("for headphones"), std::string::npos) << earsOut;
    auto balanceDb = [](const WavFile& w) {
        double energy[2] {};
        for (int c = 0; c < 2; ++c)
            for (float x : w.samples[(size_t) c])
                energy[c] += (double) x * x;
        return 10.0 * std::log10(energy[0] / energy[1]);
    };
    EXPECT_GT(balanceDb(speakers), 2.0) << "the rear folds onto L";
    EXPECT_LT(std::abs(balanceDb(ears)), 2.0) << "each ear hears the whole field";

    const auto surround = render("5.1", "Speakers", "a.wav").second;
    const auto surroundEars = render("5.1", "Headphones", "b.wav").second;
    EXPECT_EQ(surround.samples, surroundEars.samples);
    EXPECT_EQ(lastErr, "orvane-render: warning: Output \"Headphones\" acts on a stereo track only: this 5.1 render "
                       "is for speakers\n");
}

// --hrtf: the Debian SOFA file of the built-in head's own measurements
// renders close to the built-in head; the head goes with a saved state; a
// file that is no head fails with its reason and writes nothing.
TEST_F(RenderTest, HrtfChoosesTheHeadHeadphonesRenderThrough)
{
    auto render = [&](std::vector<std::string> extra, const std::string& name) {
        std::vector<std::string> args { "--layout", "stereo", "--preset", "Rotating Cathedral", "--set",
                                        "output=Headphones", "--signal", "clicks", "--length", "1", "--tail", "2",
                                        "-o", name };
        args.insert(args.end(), extra.begin(), extra.end());
        return run(args);
    };
    const auto builtIn = render({}, "built-in.wav");
    const auto sofa = render({ "--hrtf", ORVANE_KEMAR_SOFA, "--state-out", "head.state" }, "sofa.wav");
    const auto back = render({ "--state-in", "head.state", "--hrtf", "built-in" }, "back.wav");
    const auto kept = render({ "--state-in", "head.state" }, "kept.wav");
    for (const auto* r : { &builtIn, &sofa, &back, &kept })
        ASSERT_EQ(r->exitCode, 0) << r->err;
    EXPECT_NE(sofa.out.find("(head: MIT_KEMAR_normal_pinna.sofa)"), std::string::npos) << sofa.out;

    const auto a = readWav(file("built-in.wav")), b = readWav(file("sofa.wav"));
    const auto c = readWav(file("back.wav")), d = readWav(file("kept.wav"));
    ASSERT_TRUE(a.ok && b.ok && c.ok && d.ok);
    EXPECT_EQ(a.samples, c.samples) << "built-in is the built-in head again";
    EXPECT_EQ(b.samples, d.samples) << "the state carries the head";
    EXPECT_NE(a.samples, b.samples);
    for (int ch = 0; ch < 2; ++ch)
    {
        double ea = 0.0, eb = 0.0;
        for (float x : a.samples[(size_t) ch])
            ea += (double) x * x;
        for (float x : b.samples[(size_t) ch])
            eb += (double) x * x;
        EXPECT_NEAR(10.0 * std::log10(eb / ea), 0.0, 1.0) << "the same measurements, ear " << ch;
    }

    file("junk.sofa").replaceWithText("directions, not a head");
    const auto junk = render({ "--hrtf", file("junk.sofa").getFullPathName().toStdString() }, "junk.wav");
    EXPECT_EQ(junk.exitCode, 2);
    EXPECT_NE(junk.err.find("is not a SOFA file"), std::string::npos) << junk.err;
    EXPECT_FALSE(file("junk.wav").exists());
}

// The same echoes, wet only, through the built-in head and through the
// Debian SOFA file of its own measurements, at their rate (44.1 kHz): each
// ear's spectrum agrees within 1 dB in every third of an octave from 100 Hz
// to 16 kHz (no band narrower than the 1.4 kHz the built-in head's 32 taps
// resolve). At 48 kHz the built-in head is OpenAL Soft's own 48 kHz table of
// the measurements, which itself differs from its 44.1 kHz one by up to
// 1.3 dB above 8 kHz.
TEST_F(RenderTest, TheKemarFileSoundsAsTheBuiltInHeadInEveryBand)
{
    auto render = [&](std::vector<std::string> extra, const std::string& name) {
        std::vector<std::string> args { "--layout", "stereo", "--preset", "Rotating Cathedral", "--set",
                                        "output=Headphones", "--set", "dryWet=100", "--signal", "impulse", "--tail",
                                        "4", "--rate", "44100", "-o", name };
        args.insert(args.end(), extra.begin(), extra.end());
        const auto r = run(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return readWav(file(name));
    };
    const auto builtIn = render({}, "built-in.wav");
    const auto sofa = render({ "--hrtf", ORVANE_KEMAR_SOFA }, "sofa.wav");
    ASSERT_TRUE(builtIn.ok && sofa.ok);

    constexpr int size = 1 << 18;
    constexpr double measuredRate = 44100.0;
    auto spectrum = [](const std::vector<float>& x) {
        orvane::Bins bins(size);
        for (std::size_t i = 0; i < std::min(x.size(), bins.size()); ++i)
            bins[i] = x[i];
        orvane::fft(bins, false);
        std::vector<double> power(size / 2);
        for (std::size_t k = 0; k < power.size(); ++k)
            power[k] = std::norm(bins[k]);
        return power;
    };
    double worst = 0.0;
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto a = spectrum(builtIn.samples[(std::size_t) ch]), b = spectrum(sofa.samples[(std::size_t) ch]);
        for (int third = -10; third <= 12; ++third)
        {
            const double centre = orvane::listening::thirdOctaveCentre(third);
            const auto bandDb = [centre](const std::vector<double>& power) {
                return orvane::listening::thirdOctaveDb(power, size, measuredRate, centre, measuredRate / 32.0);
            };
            const double d = bandDb(b) - bandDb(a);
            worst = std::max(worst, std::abs(d));
            EXPECT_LT(std::abs(d), 1.0) << "ear " << ch << ", " << centre << " Hz";
        }
    }
    RecordProperty("worstBandDb", std::to_string(worst));
}

TEST_F(RenderTest, SavedStateReproducesTheSameRender)
{
    // Combines a preset with one edited value, so the state has to carry the edit as well as the
    // preset's own values.
    const auto first = run({ "--layout", "7.1.4", "--preset", "Rotating Cathedral", "--set", "tap1Time=700",
                             "--signal", "clicks", "--length", "1", "--tail", "2", "--state-out", "cathedral.state",
                             "-o", "a.wav" });
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // Neither preset nor --set is given here, so the settings can only come from the state file.
    const auto second = run({ "--layout", "7.1.4", "--state-in", "cathedral.state", "--signal", "clicks", "--length",
                              "1", "--tail", "2", "-o", "b.wav" });
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_NE(second.out.find("mode TAPS"), std::string::npos) << second.out;

    const auto a = readWav(file("a.wav")), b = readWav(file("b.wav"));
    ASSERT_TRUE(a.ok && b.ok);
    ASSERT_EQ(a.frames(), b.frames());
    // Index 8 is Ltf in the 7.1.4 WAV order. This rules out two equal files whose height channels
    // are silent.
    EXPECT_GT(magnitude(a.samples[8], 0, a.frames()), 1e-3f) << "the cathedral's taps reach the heights";
    EXPECT_EQ(a.samples, b.samples);
}

TEST_F(RenderTest, TailIsCutWhereTheOutputFallsSilent)
{
    // Default settings: echoes every 300 ms that fall by 35 % feedback.
    const auto r = run({ "-o", "auto.wav" });
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto wav = readWav(file("auto.wav"));
    ASSERT_TRUE(wav.ok);
    // With 35 % feedback each echo is about 9 dB below the one before. Starting near -12 dB, the
    // delays alone need roughly nine echoes, close to 3 s, to approach -90 dB.
    EXPECT_GT(wav.frames(), (size_t) rate) << "the echoes go on past a second";
    EXPECT_LT(wav.frames(), (size_t) (6 * rate)) << "and fall below -90 dBFS long before 15 s";
    const size_t last = wav.frames() - 1;
    EXPECT_GT(juce::jmax(std::abs(wav.samples[0][last]), std::abs(wav.samples[1][last])), silence)
        << "the file ends on its last sample above -90 dBFS";

    // Near-endless feedback runs into the plug-in's 15 s tail; a given tail is exact.
    const auto endless = run({ "--set", "ch1Feedback=95", "--set", "airAmount=0", "-o", "endless.wav" });
    ASSERT_EQ(endless.exitCode, 0) << endless.err;
    const auto endlessFrames = readWav(file("endless.wav")).frames();
    EXPECT_LE(endlessFrames, 1u + 15u * 48000u) << "the plug-in's 15 s tail at most";
    // At 95 % an echo loses under half a decibel per pass, so the time limit ends the file and not
    // the level. The 49th echo falls at 14.7 s and must be kept.
    EXPECT_GT(endlessFrames, (size_t) (14.6 * rate)) << "the last echo before 15 s is kept";
    const auto fixed = run({ "--tail", "0.25", "-o", "fixed.wav", "--bits", "24" });
    ASSERT_EQ(fixed.exitCode, 0) << fixed.err;
    const auto fixedWav = readWav(file("fixed.wav"));
    EXPECT_EQ(fixedWav.frames(), 1u + 12000u);
    EXPECT_EQ(fixedWav.bits, 24);
    // Without --signal-channel the impulse is a mono source spread over L and R, which brings in
    // the -3 dB. Rounding to 24 bits stays well inside the tolerance.
    EXPECT_NEAR(fixedWav.samples[0][0], 0.65f * minus3dB, 1e-6f) << "24-bit samples";
}

// Sources with fewer channels than the layout are upmixed as documented; a
// source with the layout's count is read in WAV order.
TEST_F(RenderTest, SourcesAreUpmixedToTheLayout)
{
    struct Case
    {
        // The channel count of the source file, and the index in it of the channel that holds the
        // impulse.
        int fileChannels, impulseOn;
        std::string layout;
        bool aiff;
        std::vector<float> dryPerWavChannel;
    };
    // A mono source goes to L and R at -3 dB each, even in 5.1, and two channels fold into mono at
    // half each. Stereo enters a larger layout at full level on L and R, leaving the rest silent.
    // A source with the layout's own count keeps its positions.
    const Case cases[] {
        { 1, 0, "stereo", false, { 0.65f * minus3dB, 0.65f * minus3dB } },
        { 1, 0, "5.1", true, { 0.65f * minus3dB, 0.65f * minus3dB, 0, 0, 0, 0 } },
        { 2, 1, "mono", false, { 0.65f * 0.5f } },
        { 2, 1, "5.1", false, { 0, 0.65f, 0, 0, 0, 0 } },
        { 8, 4, "7.1", false, { 0, 0, 0, 0, 0.65f, 0, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.fileChannels) + " channels into " + c.layout);
        juce::AudioBuffer<float> input(c.fileChannels, 480);
        input.clear();
        input.setSample(c.impulseOn, 0, 1.0f);
        const auto name = c.aiff ? "in.aiff" : "in.wav";
        writeInput(file(name), input, rate, c.aiff);
        // With no tail the output is as long as the input, 480 frames or 10 ms. The default echoes
        // come far later, so frame 0 holds the dry signal alone.
        const auto r = run({ "-i", name, "--layout", c.layout, "--tail", "0", "-o", "out.wav" });
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto wav = readWav(file("out.wav"));
        ASSERT_TRUE(wav.ok);
        ASSERT_EQ((size_t) wav.channels, c.dryPerWavChannel.size());
        EXPECT_EQ(wav.frames(), 480u);
        for (size_t w = 0; w < c.dryPerWavChannel.size(); ++w)
            EXPECT_NEAR(wav.samples[w][0], c.dryPerWavChannel[w], 1e-5f) << "WAV channel " << w;
    }
}

TEST_F(RenderTest, BadInputGivesOneLineAnExitCodeAndNoOutput)
{
    file("noise.wav").replaceWithText("this is not audio");
    file("bogus.state").replaceWithText("<xml/>");
    juce::AudioBuffer<float> three(3, 100);
    three.clear();
    writeInput(file("three.wav"), three, rate);
    juce::AudioBuffer<float> two(2, 100);
    two.clear();
    writeInput(file("44k.wav"), two, 44100.0);

    struct Case
    {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    };
    const Case cases[] {
        { { "-i", "missing.wav" }, 2, "input file 'missing.wav' does not exist" },
        { { "-i", "noise.wav" }, 2, "'noise.wav' is not a readable WAV or AIFF file" },
        { { "-i", "three.wav", "--layout", "5.1" }, 2, "input has 3 channels" },
        { { "-i", "44k.wav", "--layout", "stereo", "--rate", "48000" }, 2, "input is at 44100 Hz" },
        { { "--set", "chTime=450" }, 2, "unknown parameter 'chTime': no id or name is that" },
        { { "--set", "Mix=50" }, 2, "unknown parameter 'Mix'" },
        { { "--set", "Feedback=30" }, 2, "did you mean \"CH1 Feedback\" (ch1Feedback), \"CH2 Feedback\"" },
        { { "--set", "ch1Time=9000" }, 2, "value 9000 is out of range for ch1Time (0 ms to 5000 ms)" },
        { { "--set", "ch1Time=6 s" }, 2, "value 6 s is out of range for ch1Time (0 ms to 5000 ms)" },
        { { "--set", "tap1Time=30%" }, 2, "invalid value '30%' for tap1Time: it takes ms (or s), not '%'" },
        { { "--set", "dryWet=3ms" }, 2, "invalid value '3ms' for dryWet: it takes %, not 'ms'" },
        { { "--set", "particleCount=32.5" }, 2, "particleCount: it takes whole numbers from 1 to 100" },
        { { "--list-parameters", "--layout", "5.1" }, 2, "--list-parameters takes no other option than --plugin" },
        { { "--set", "ch1Time=fast" }, 2, "invalid value 'fast' for ch1Time" },
        { { "--set", "mode=LOUD" }, 2, "invalid value 'LOUD' for mode: expected one of CHANNELS, TAPS, PARTICLES" },
        { { "--set", "ch1Time" }, 2, "'ch1Time' is not ID=VALUE" },
        { { "--preset", "Cathedral" }, 2, "unknown preset 'Cathedral'" },
        { { "--layout", "9.1" }, 2, "unknown layout '9.1'" },
        { { "--layout", "ambix8" }, 2, "unknown layout 'ambix8' (mono, stereo, 5.1, 7.1, 7.1.2, 7.1.4, ambix1, ambix2, "
                                       "ambix3, ambix4, ambix5, ambix6, ambix7)" },
        { { "-i", "three.wav", "--layout", "ambix1" }, 2, "input has 3 channels; layout ambix1 takes 1, 2 or 4" },
        { { "--layout", "ambix1", "--signal-channel", "ACN 4" }, 2,
          "layout ambix1 has no channel 'ACN 4' (its channels: ACN 0 to ACN 3, or a WAV channel number from 1 to 4)" },
        { { "--layout", "7.1.4", "--signal-channel", "Ls" }, 2,
          "layout 7.1.4 has no channel 'Ls' (its channels: L R C LFE Lrs Rrs Lss Rss Ltf Rtf Ltr Rtr, or a WAV" },
        { { "--rate", "1000" }, 2, "--rate: 1000 is out of range" },
        { { "--rate", "fast" }, 2, "--rate: 'fast' is not a number" },
        { { "--block", "0" }, 2, "--block: 0 is out of range" },
        { { "--block", "64.5" }, 2, "--block: '64.5' is not a whole number" },
        { { "--bits", "16" }, 2, "--bits: 16 is not 32 or 24" },
        { { "--signal", "chirp" }, 2, "unknown signal 'chirp'" },
        { { "--signal-channel", "Lrs" }, 2, "layout stereo has no channel 'Lrs' (its channels: L R, or" },
        { { "--state-in", "bogus.state" }, 2, "is not a state saved by orvane-render" },
        { { "--frobnicate" }, 2, "unknown option '--frobnicate'" },
        { { "--echogram", "nowhere/e.png" }, 2, "does not exist" },
        { { "--plugin", "missing.vst3" }, 1, "missing.vst3' does not exist" },
    };
    const auto before = listing();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(joined(c.args));
        auto args = c.args;
        args.insert(args.end(), { "-o", "out.wav", "--topview", "top.png", "--state-out", "s.state" });
        const auto r = run(args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.err.rfind("orvane-render: ", 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_EQ(listing(), before) << "no output, whole or partial";
    }
}

TEST_F(RenderTest, ProgressBarOnlyOnATerminal)
{
    const auto piped = run({ "-o", "piped.wav" });
    ASSERT_EQ(piped.exitCode, 0);
    EXPECT_TRUE(piped.err.empty()) << piped.err;
    EXPECT_EQ(std::count(piped.out.begin(), piped.out.end(), '\n'), 1) << "the summary alone: " << piped.out;

    // The second argument runs the program on a terminal. The bar is then looked for in the normal
    // output, whereas the piped run above must leave the error stream empty.
    const auto terminal = run({ "-o", "terminal.wav" }, true);
    ASSERT_EQ(terminal.exitCode, 0) << terminal.out;
    EXPECT_NE(terminal.out.find("rendering ["), std::string::npos) << terminal.out;
    EXPECT_NE(terminal.out.find("100%"), std::string::npos) << terminal.out;

    // Half a second of tail and one sample of impulse stay under the second from which a bar is
    // drawn.
    const auto shortRender = run({ "--tail", "0.5", "-o", "short.wav" }, true);
    ASSERT_EQ(shortRender.exitCode, 0) << shortRender.out;
    EXPECT_EQ(shortRender.out.find("rendering ["), std::string::npos) << "no bar under a second: " << shortRender.out;

    // Read from the piped run, where no progress text is mixed with the summary.
    const auto summary = lastLine(piped.out);
    for (const auto* part : { "stereo", "48000 Hz", "mode CHANNELS", "preset Custom", "L peak", "R peak", "rms" })
        EXPECT_NE(summary.find(part), std::string::npos) << part << " in " << summary;
}

// The echogram has a row per channel whose brightest pixel sits at the echo's
// time; the top view is drawn. A non-impulse render gets its echogram from a
// second instance with the same settings.
TEST_F(RenderTest, EchogramRowsPeakAtTheEchoTimes)
{
    using G = orvane::render::EchogramGeometry;
    struct Case
    {
        std::vector<std::string> args;
        int rows;
        std::vector<double> echoSeconds; // per row; < 0: not checked
    };
    const Case cases[] {
        { { "--set", "dryWet=100" }, 2, { 0.300, 0.325 } },
        { { "--layout", "5.1", "--set", "dryWet=100", "--signal", "sine", "--length", "0.5" }, 6,
          { 0.300, 0.325, -1, -1, -1, -1 } }, // the impulse response of an upmixed mono source: L and R
    };
    for (const auto& c : cases)
    {
        auto args = c.args;
        args.insert(args.end(), { "--tail", "1", "-o", "out.wav", "--echogram", "echo.png", "--topview", "top.png" });
        const auto r = run(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto image = juce::ImageFileFormat::loadFrom(file("echo.png"));
        ASSERT_TRUE(image.isValid());
        EXPECT_EQ(image.getWidth(), G::width());
        EXPECT_EQ(image.getHeight(), G::height(c.rows));
        const auto top = juce::ImageFileFormat::loadFrom(file("top.png"));
        EXPECT_EQ(top.getWidth(), orvane::render::topViewSize);
        EXPECT_EQ(top.getHeight(), orvane::render::topViewSize);

        const double span = 1.0 + 1.0 / rate; // the impulse and the one second of tail
        for (int row = 0; row < c.rows; ++row)
        {
            if (c.echoSeconds[(size_t) row] < 0.0)
                continue;
            const int y = G::rowTop(row, c.rows) + G::rowHeight(c.rows) / 2;
            int brightest = 0;
            float best = -1.0f;
            for (int x = 0; x < G::plotWidth; ++x)
            {
                const float b = image.getPixelAt(G::plotLeft + x, y).getPerceivedBrightness();
                if (b > best)
                    best = b, brightest = x;
            }
            EXPECT_NEAR(brightest, G::columnOf(c.echoSeconds[(size_t) row], span), 1) << "row " << row;
        }
    }
}

// An Ambisonics field goes through in ACN order, as WAVE_FORMAT_EXTENSIBLE
// with channel mask 0: every channel of a file with the field's count keeps
// its own impulse (the dry path passes a field unchanged), whatever the
// order and sample format, and the pictures and the summary cover every
// channel.
TEST_F(RenderTest, AmbisonicsFieldsKeepAcnOrderWithoutASpeakerMask)
{
    using G = orvane::render::EchogramGeometry;
    struct Case
    {
        std::string layout;
        int channels;
        std::string bits;
    };
    const Case cases[] { { "ambix1", 4, "32" }, { "ambix3", 16, "24" }, { "ambix7", 64, "32" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.layout);
        juce::AudioBuffer<float> input(c.channels, 480);
        input.clear();
        for (int acn = 0; acn < c.channels; ++acn)
            input.setSample(acn, 0, 0.01f * (float) (acn + 1));
        writeInput(file("field.wav"), input, rate);
        const auto r = run({ "-i", "field.wav", "--layout", c.layout, "--set", "dryWet=0", "--tail", "0", "--bits",
                             c.bits, "-o", "out.wav", "--echogram", "echo.png", "--topview", "top.png" });
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto wav = readWav(file("out.wav"));
        ASSERT_TRUE(wav.ok);
        ASSERT_EQ(wav.channels, c.channels);
        EXPECT_EQ(wav.formatTag, 0xFFFE);
        EXPECT_EQ(wav.subFormat, c.bits == "32" ? 3 : 1);
        EXPECT_EQ(wav.channelMask, 0u) << "no speaker positions";
        for (int acn = 0; acn < c.channels; ++acn)
            EXPECT_NEAR(wav.samples[(size_t) acn][0], 0.01f * (float) (acn + 1), 1e-5f) << "ACN " << acn;

        const auto summary = lastLine(r.out);
        EXPECT_EQ(summary.rfind(c.layout + " (AmbiX, order ", 0), 0u) << summary;
        EXPECT_NE(summary.find("ACN " + std::to_string(c.channels - 1) + " peak"), std::string::npos) << summary;
        const auto echogram = juce::ImageFileFormat::loadFrom(file("echo.png"));
        EXPECT_EQ(echogram.getHeight(), G::height(c.channels));
        EXPECT_TRUE(juce::ImageFileFormat::loadFrom(file("top.png")).isValid());
    }
}

// A mono or stereo source is encoded into a field with AmbiX's SN3D
// gains at the plug-in's directions (azimuth negative to the left, AmbiX's
// Y positive to the left): mono straight ahead, L at -30 and R at +30
// degrees, each at its full level in W.
TEST_F(RenderTest, MonoAndStereoSourcesAreEncodedIntoAField)
{
    const float sin30 = 0.5f, cos30 = std::sqrt(3.0f) / 2.0f;
    struct Case
    {
        int fileChannels, impulseOn;
        std::string layout;
        std::vector<float> wyzxv; // ACN 0 to 3, and ACN 4 where the field has it
    };
    const Case cases[] {
        { 1, 0, "ambix1", { 1, 0, 0, 1 } },
        { 2, 0, "ambix1", { 1, sin30, 0, cos30 } },
        { 2, 1, "ambix3", { 1, -sin30, 0, cos30, -cos30 * cos30 } }, // V = sqrt(3)/2 sin(2 az)
        { 1, 0, "ambix7", { 1, 0, 0, 1, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.fileChannels) + " channels, impulse on " + std::to_string(c.impulseOn) + ", "
                     + c.layout);
        juce::AudioBuffer<float> input(c.fileChannels, 480);
        input.clear();
        input.setSample(c.impulseOn, 0, 1.0f);
        writeInput(file("in.wav"), input, rate);
        const auto r = run({ "-i", "in.wav", "--layout", c.layout, "--set", "dryWet=0", "--tail", "0", "-o", "out.wav" });
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto wav = readWav(file("out.wav"));
        ASSERT_TRUE(wav.ok);
        for (size_t acn = 0; acn < c.wyzxv.size(); ++acn)
            EXPECT_NEAR(wav.samples[acn][0], c.wyzxv[acn], 1e-5f) << "ACN " << acn;
    }
}

// The plug-in encodes a tap's echo at the tap's direction, and the file holds
// it in ACN order: against W, the echo's first channels carry AmbiX's SN3D
// gains of that direction, with the plug-in's azimuth (negative to the left)
// turned into AmbiX's (positive to the left).
TEST_F(RenderTest, TapEchoesOfAFieldAreEncodedAtTheirDirection)
{
    const float half = 0.5f, cos30 = std::sqrt(3.0f) / 2.0f, diagonal = std::sqrt(0.5f);
    struct Case
    {
        std::string layout, azimuth, elevation;
        std::vector<float> yzxv; // ACN 1 to 3 (and 4) over W
    };
    const Case cases[] {
        { "ambix1", "-90", "0", { 1, 0, 0 } },
        { "ambix3", "30", "0", { -half, 0, cos30, -cos30 * cos30 } }, // V = sqrt(3)/2 sin(2 az)
        { "ambix7", "0", "45", { 0, diagonal, diagonal, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.layout + " tap at " + c.azimuth + "/" + c.elevation);
        const auto r = run(oneTapAt(c.layout, c.azimuth, c.elevation, "0.2"));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto wav = readWav(file("out.wav"));
        ASSERT_TRUE(wav.ok);
        const size_t echo = peakIndex(wav.samples[0], 0);
        EXPECT_NEAR((double) echo, 4800.0, 2.0) << "the echo at 100 ms";
        const float w = wav.samples[0][echo];
        ASSERT_GT(w, 0.05f);
        for (size_t acn = 1; acn <= c.yzxv.size(); ++acn)
            EXPECT_NEAR(wav.samples[acn][echo] / w, c.yzxv[acn - 1], 1e-3f) << "ACN " << acn;
    }
}
