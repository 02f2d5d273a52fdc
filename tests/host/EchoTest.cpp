/*
 * Feeds impulses and seeded noise through a hosted instance and checks where the echoes land and
 * how loud they are. The fixture loads a new instance for each test, which chooses a layout, sets
 * parameters by text and then renders. Expected positions are delay times at 48 samples per
 * millisecond.
 */
#include "HostFixture.h"

#include <cmath>

// Echoes through the bundle, as a host hears them.

namespace
{
// Default channel gain -3 dB at the default 35 % wet.
const float defaultEchoGain = 0.35f * std::pow(10.0f, -3.0f / 20.0f);

// Sample index of the largest magnitude after `from`.
int peakIndex(const juce::AudioBuffer<float>& b, int channel, int from)
{
    // The strict comparison keeps the earliest of equal peaks, and a silent stretch returns `from`
    // itself. `from` must lie inside the buffer.
    int best = from;
    for (int i = from; i < b.getNumSamples(); ++i)
        if (std::abs(b.getSample(channel, i)) > std::abs(b.getSample(channel, best)))
            best = i;
    return best;
}
} // namespace

TEST_F(HostedPlugin, DefaultStereoEchoesAtChannelTimes)
{
    prepare("stereo", 48000.0, 512);
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto out = render(*plugin, impulse(2, 20000, ch), 512);
        // At 48 samples per millisecond, 300 × 48 = 14400 and 325 × 48 = 15600.
        const int echoAt = ch == 0 ? 14400 : 15600; // 300 ms and 325 ms
        EXPECT_NEAR(out.getSample(ch, 0), 0.65f, 1e-6f) << "dry at 65 %";
        EXPECT_EQ(peakIndex(out, ch, 1), echoAt);
        EXPECT_NEAR(out.getSample(ch, echoAt), defaultEchoGain, 1e-4f);
        EXPECT_EQ(out.getMagnitude(1 - ch, 0, 20000), 0.0f) << "channels stay apart";
        // The third argument is a length, so for channel 0 this covers samples 1 to 14399, leaving
        // out the dry impulse and the echo.
        EXPECT_LT(out.getMagnitude(ch, 1, echoAt - 1), 1e-6f) << "nothing before the echo";
        // Channel 1's pass must start from silence, without anything the first impulse left in the
        // delay.
        plugin->reset();
        plugin->prepareToPlay(48000.0, 512);
    }
}

TEST_F(HostedPlugin, TapBehindTheListenerPlaysFromBothSurrounds)
{
    prepare("5.1", 48000.0, 256);
    setByText(parameter("Mode"), "TAPS");
    onlyTap1On();
    setByText(parameter("Tap1 Azimuth"), "180");
    setByText(parameter("Tap1 Elevation"), "0");
    setByText(parameter("Tap1 Time"), "250");

    const auto out = render(*plugin, impulse(6, 16000, 0), 256);
    const int echoAt = 12000;
    // In 5.1 order channels 4 and 5 are the surrounds; directly behind, both get equal gain.
    const float ls = out.getSample(4, echoAt), rs = out.getSample(5, echoAt);
    EXPECT_GT(std::abs(ls), 1e-3f);
    EXPECT_FLOAT_EQ(ls, rs);
    EXPECT_EQ(peakIndex(out, 4, 1), echoAt);
    for (int ch : { 1, 2, 3 })
        EXPECT_LT(out.getMagnitude(ch, 0, 16000), 1e-6f) << "channel " << ch;
    EXPECT_LT(out.getMagnitude(0, 1, 16000 - 1), 1e-6f) << "L keeps only its dry impulse";
}

TEST_F(HostedPlugin, ParticlesSoundTheSameInEveryInstance)
{
    auto renderParticles = [](juce::AudioPluginInstance& p) {
        orvane::host::setLayout(p, "7.1.4");
        p.prepareToPlay(48000.0, 128);
        for (auto* param : p.getParameters())
            if (param->getName(64) == "Mode")
                setByText(*param, "PARTICLES");
        juce::AudioBuffer<float> noise(12, 24000);
        noise.clear(); // the buffer's memory is not cleared for it, and the noise fills only its start
        juce::Random random(99);
        for (int ch = 0; ch < 12; ++ch)
            for (int i = 0; i < 4800; ++i)
                noise.setSample(ch, i, random.nextFloat() - 0.5f);
        return render(p, noise, 128);
    };
    juce::String error;
    auto second = orvane::host::loadBundle(bundle(), 48000.0, 128, error);
    ASSERT_NE(second, nullptr) << error;
    const auto a = renderParticles(*plugin);
    const auto b = renderParticles(*second);
    // The noise stops at sample 4800, so anything from there on is echo. Without this check two
    // silent renders would pass as equal.
    EXPECT_GT(a.getMagnitude(0, 4800, 19200), 1e-4f) << "the cloud echoes";
    // ASSERT stops at the first difference instead of reporting up to 288,000 samples.
    for (int ch = 0; ch < 12; ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ(a.getSample(ch, i), b.getSample(ch, i)) << "channel " << ch << " sample " << i;
}
