// A bounce moves the echoes as playback does: hosts bounce offline in blocks
// of thousands of samples and play back in blocks of a few hundred, so a
// tap turning at the fastest speed must sound from the same direction every
// 10 ms whatever the block.
#include "HostFixture.h"

#include <cmath>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double rate = 48000.0;
constexpr int window = 480; // 10 ms: ten periods of the 1 kHz input
constexpr int length = 24000;

struct Vector3
{
    double x = 0.0, y = 0.0, z = 0.0;
};

Vector3 unit(double azimuthDegrees, double elevationDegrees)
{
    const double a = azimuthDegrees * pi / 180.0, e = elevationDegrees * pi / 180.0;
    return { std::cos(e) * std::cos(a), std::cos(e) * std::sin(a), std::sin(e) };
}

double angleBetween(const Vector3& a, const Vector3& b)
{
    const double dot = a.x * b.x + a.y * b.y + a.z * b.z;
    const double norms = std::sqrt((a.x * a.x + a.y * a.y + a.z * a.z) * (b.x * b.x + b.y * b.y + b.z * b.z));
    return std::acos(std::clamp(dot / norms, -1.0, 1.0)) * 180.0 / pi;
}

double energy(const juce::AudioBuffer<float>& b, int channel, int from)
{
    double sum = 0.0;
    for (int i = from; i < from + window; ++i)
        sum += static_cast<double>(b.getSample(channel, i)) * b.getSample(channel, i);
    return sum;
}

// The speakers of the tracks, in the host's buffer order (the LFE has none).
struct Track
{
    const char* layout;
    int channels;
    std::vector<Vector3> speakers; // empty on a field
};

const Track tracks[] {
    { "stereo", 2, { unit(-30, 0), unit(30, 0) } },
    { "7.1.4", 12,
      { unit(-30, 0), unit(30, 0), unit(0, 0), {}, unit(-100, 0), unit(100, 0), unit(-45, 45), unit(45, 45),
        unit(-135, 45), unit(135, 45), unit(-150, 0), unit(150, 0) } },
    { "ambix7", 64, {} },
};

// Where a window's echo comes from: the energy vector of the speakers, or on
// a field the first order's intensity (AmbiX counts azimuth the other way).
Vector3 directionOf(const Track& track, const juce::AudioBuffer<float>& b, int from)
{
    Vector3 v;
    if (track.speakers.empty())
    {
        for (int i = from; i < from + window; ++i)
        {
            const double w = b.getSample(0, i);
            v.x += w * b.getSample(3, i);
            v.y -= w * b.getSample(1, i);
            v.z += w * b.getSample(2, i);
        }
        return v;
    }
    for (int c = 0; c < track.channels; ++c)
    {
        const double e = energy(b, c, from);
        v.x += e * track.speakers[static_cast<std::size_t>(c)].x;
        v.y += e * track.speakers[static_cast<std::size_t>(c)].y;
        v.z += e * track.speakers[static_cast<std::size_t>(c)].z;
    }
    return v;
}

// A field's energy over W's, which a single source keeps at the order + 1.
double fieldEnergy(const juce::AudioBuffer<float>& b, int from)
{
    double sum = 0.0;
    for (int c = 0; c < b.getNumChannels(); ++c)
        sum += energy(b, c, from);
    return sum / energy(b, 0, from);
}

class TurningTap : public HostedPlugin
{
protected:
    juce::AudioBuffer<float> play(const Track& track, int blockSize)
    {
        plugin->releaseResources();
        prepare(track.layout, rate, blockSize);
        setByText(parameter("Mode"), "TAPS");
        setByText(parameter("Dry / Wet"), "100");
        onlyTap1On();
        setByText(parameter("Tap1 Time"), "10");
        setByText(parameter("Tap1 Feedback"), "0");
        setByText(parameter("Tap1 Elevation"), "20");
        setByText(parameter("Motion"), "Rotate CW");
        setByText(parameter("Motion Speed"), "4");
        plugin->reset();
        juce::AudioBuffer<float> input(track.channels, length);
        input.clear();
        for (int i = 0; i < length; ++i)
            input.setSample(0, i, static_cast<float>(0.25 * std::sin(2.0 * pi * 1000.0 * i / rate)));
        return render(*plugin, input, blockSize);
    }
};

TEST_F(TurningTap, TurnsAlikeInEveryBlockSize)
{
    for (const auto& track : tracks)
    {
        SCOPED_TRACE(track.layout);
        const auto reference = play(track, 64);
        for (int blockSize : { 512, 4096, 8192 })
        {
            SCOPED_TRACE(blockSize);
            const auto other = play(track, blockSize);
            double worstAngle = 0.0, worstEnergy = 0.0;
            for (int from = 2 * window; from + window <= length; from += window)
            {
                worstAngle = std::max(worstAngle, angleBetween(directionOf(track, reference, from),
                                                               directionOf(track, other, from)));
                if (track.speakers.empty())
                    worstEnergy = std::max(worstEnergy, std::abs(10.0 * std::log10(fieldEnergy(other, from) / 8.0)));
            }
            EXPECT_LT(worstAngle, 2.0);
            EXPECT_LT(worstEnergy, 0.1);
        }
    }
}

// The rotation turns clockwise by 4 x 360 degrees a second: 14.4 degrees
// every 10 ms, never the short way round.
TEST_F(TurningTap, AFieldTurnsAtItsSpeedInLongBlocks)
{
    const auto out = play(tracks[2], 8192);
    double previous = std::nan("");
    for (int from = 2 * window; from + window <= length; from += window)
    {
        const Vector3 v = directionOf(tracks[2], out, from);
        const double azimuth = std::atan2(v.y, v.x) * 180.0 / pi;
        if (! std::isnan(previous))
        {
            EXPECT_NEAR(std::remainder(azimuth - previous, 360.0), 14.4, 0.5) << "at " << from;
        }
        previous = azimuth;
    }
}

} // namespace
