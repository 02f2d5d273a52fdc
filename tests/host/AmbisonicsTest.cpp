// Ambisonics tracks through the bundle, as a host that offers them plays
// them: every order is accepted, a tap's echo comes out as the real SN3D
// harmonics of its direction (worked out here from the standard library's
// associated Legendre functions, apart from the plug-in's own), and the
// channel voices sound from their virtual speakers.
#include "HostFixture.h"

#include <cmath>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

// The AmbiX gain of channel acn for a direction in the plug-in's degrees
// (azimuth negative to the left; AmbiX counts it the other way round).
// std::assoc_legendre has no Condon-Shortley phase, as AmbiX.
double sn3d(int acn, double azimuthDegrees, double elevationDegrees)
{
    const int l = static_cast<int>(std::sqrt(static_cast<double>(acn)));
    const int m = acn - l * l - l;
    const int a = std::abs(m);
    const double phi = -azimuthDegrees * pi / 180.0, theta = elevationDegrees * pi / 180.0;
    const double norm = std::sqrt((a == 0 ? 1.0 : 2.0) * std::tgamma(l - a + 1) / std::tgamma(l + a + 1));
    const double legendre = std::assoc_legendre(static_cast<unsigned>(l), static_cast<unsigned>(a), std::sin(theta));
    return norm * legendre * (m >= 0 ? std::cos(a * phi) : std::sin(a * phi));
}

int channelsOf(int order) { return (order + 1) * (order + 1); }

juce::AudioBuffer<float> waveFrom(int order, double azimuth, double elevation, int numSamples)
{
    juce::AudioBuffer<float> buffer(channelsOf(order), numSamples);
    buffer.clear();
    for (int c = 0; c < channelsOf(order); ++c)
        buffer.setSample(c, 0, static_cast<float>(sn3d(c, azimuth, elevation)));
    return buffer;
}

struct Direction
{
    double azimuth, elevation;
};

// The direction the first order reads at sample s, in the plug-in's degrees.
Direction firstOrderDirection(const juce::AudioBuffer<float>& b, int s)
{
    const double y = b.getSample(1, s), z = b.getSample(2, s), x = b.getSample(3, s);
    return { -std::atan2(y, x) * 180.0 / pi, std::atan2(z, std::hypot(x, y)) * 180.0 / pi };
}

double angleError(double a, double b) { return std::abs(std::remainder(a - b, 360.0)); }

} // namespace

// A host puts the plug-in on a field of the order (with the plug-in
// stopped, as hosts change a track's layout), in the mode, wet only.
class FieldTrack : public HostedPlugin
{
protected:
    void playWet(int order, const char* mode, int blockSize)
    {
        plugin->releaseResources();
        prepare("ambix" + juce::String(order), 48000.0, blockSize);
        setByText(parameter("Mode"), mode);
        setByText(parameter("Dry / Wet"), "100");
    }
};

TEST_F(FieldTrack, ATapComesOutAsTheHarmonicsOfItsDirection)
{
    const Direction directions[] { { 0, 0 }, { -90, 0 }, { 120, 0 }, { -45, 35 }, { 160, 60 }, { 30, 85 } };
    for (int order : { 1, 3, 7 })
    {
        playWet(order, "TAPS", 256);
        onlyTap1On();
        setByText(parameter("Tap1 Time"), "100");
        for (const auto& d : directions)
        {
            setByText(parameter("Tap1 Azimuth"), juce::String(d.azimuth));
            setByText(parameter("Tap1 Elevation"), juce::String(d.elevation));
            plugin->reset();
            const auto out = render(*plugin, impulse(channelsOf(order), 6000, 0), 256);
            const int echoAt = 4800;
            const double w = out.getSample(0, echoAt);
            ASSERT_GT(std::abs(w), 1e-3) << "order " << order;
            for (int c = 1; c < channelsOf(order); ++c)
                EXPECT_NEAR(out.getSample(c, echoAt) / w, sn3d(c, d.azimuth, d.elevation), 1e-4)
                    << "order " << order << " ACN " << c << " at " << d.azimuth << "/" << d.elevation;
            const auto read = firstOrderDirection(out, echoAt);
            EXPECT_LT(angleError(read.azimuth, d.azimuth), 1.0) << order << " " << d.azimuth << "/" << d.elevation;
            EXPECT_LT(std::abs(read.elevation - d.elevation), 1.0) << order << " " << d.azimuth << "/" << d.elevation;
        }
    }
}

TEST_F(FieldTrack, ChannelVoicesSoundFromTheirVirtualSpeakers)
{
    // The virtual 7.1.4 set in the host's buffer order, LFE at index 3.
    const Direction speakers[] { { -30, 0 }, { 30, 0 }, { 0, 0 },    {},          { -100, 0 }, { 100, 0 },
                                 { -45, 45 }, { 45, 45 }, { -135, 45 }, { 135, 45 }, { -150, 0 }, { 150, 0 } };
    for (int order : { 1, 3, 7 })
    {
        playWet(order, "CHANNELS", 512);
        for (int c = 1; c <= 12; ++c)
        {
            setByText(parameter("CH" + juce::String(c) + " Time"), juce::String(20 + 10 * c));
            setByText(parameter("CH" + juce::String(c) + " Feedback"), "0");
        }
        for (int k = 0; k < 12; ++k)
        {
            if (k == 3)
                continue; // an Ambisonics track has no LFE
            plugin->reset();
            const auto out = render(*plugin, waveFrom(order, speakers[k].azimuth, speakers[k].elevation, 16000), 512);
            const int echoAt = juce::roundToInt((0.020 + 0.010 * (k + 1)) * 48000.0);
            ASSERT_GT(std::abs(out.getSample(0, echoAt)), 1e-3) << "order " << order << " speaker " << k;
            const auto read = firstOrderDirection(out, echoAt);
            EXPECT_LT(angleError(read.azimuth, speakers[k].azimuth), 1.0) << "order " << order << " speaker " << k;
            EXPECT_LT(std::abs(read.elevation - speakers[k].elevation), 1.0) << "order " << order << " speaker " << k;
        }
    }
}
