#include "Panner.h"

#include "Angles.h"

#include <algorithm>
#include <cmath>

namespace orvane
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double degreesToRadians = pi / 180.0;
constexpr double heightThresholdDegrees = 0.01;
constexpr double silentPower = 1e-12;

// Stable, so speakers at the same azimuth keep their channel order.
void sortByAzimuth(std::array<PanSpeaker, maxChannels>& speakers, int count) noexcept
{
    for (int i = 1; i < count; ++i)
    {
        const PanSpeaker s = speakers[i];
        int j = i - 1;
        while (j >= 0 && speakers[j].azimuth > s.azimuth)
        {
            speakers[j + 1] = speakers[j];
            --j;
        }
        speakers[j + 1] = s;
    }
}
} // namespace

void Panner::prepare(int kind) noexcept
{
    layoutKind = kind;
    numChannels = channelCount(kind);
    numEarSpeakers = 0;
    numHeightSpeakers = 0;
    heightElevation = 45.0;

    for (int c = 0; c < numChannels; ++c)
    {
        const auto p = speakerPosition(kind, c);
        if (! p.positional)
            continue;
        const PanSpeaker s { c, static_cast<double>(p.azimuth) };
        if (p.elevation > heightThresholdDegrees)
        {
            if (numHeightSpeakers == 0)
                heightElevation = p.elevation;
            heightSpeakers[numHeightSpeakers++] = s;
        }
        else
        {
            earSpeakers[numEarSpeakers++] = s;
        }
    }

    sortByAzimuth(earSpeakers, numEarSpeakers);
    sortByAzimuth(heightSpeakers, numHeightSpeakers);
}

SpeakerGains Panner::pan(double azimuth, double elevation) const noexcept
{
    SpeakerGains out {};
    if (numChannels == 0)
        return out;

    PanGains gains {};
    if (numEarSpeakers < 3)
    {
        directionalPan(azimuth, elevation, gains);
    }
    else
    {
        ringPan(earSpeakers.data(), numEarSpeakers, azimuth, gains);
        if (numHeightSpeakers > 0)
        {
            PanGains height {};
            ringPan(heightSpeakers.data(), numHeightSpeakers, azimuth, height);
            // At the height speakers' own elevation everything is on the
            // height ring; below it the two rings share a constant-power fade.
            const double f = std::clamp(std::clamp(elevation, 0.0, 90.0) / std::max(heightElevation, 1.0), 0.0, 1.0);
            const double theta = f * pi / 2.0;
            const double ear = std::cos(theta);
            const double up = std::sin(theta);
            for (int c = 0; c < maxChannels; ++c)
                gains[c] = gains[c] * ear + height[c] * up;
        }
    }

    normalisePower(gains);
    for (int c = 0; c < maxChannels; ++c)
        out[c] = static_cast<float>(gains[c]);
    return out;
}

void Panner::ringPan(const PanSpeaker* speakers, int count, double azimuth, PanGains& gains) noexcept
{
    gains.fill(0.0);
    if (count <= 0)
        return;
    if (count == 1)
    {
        gains[speakers[0].channel] = 1.0;
        return;
    }

    const double s = wrap180(azimuth);
    for (int i = 0; i < count; ++i)
    {
        const int j = (i + 1) % count;
        const double span = wrap180(speakers[j].azimuth - speakers[i].azimuth);
        if (std::abs(span) < 1e-9)
            continue;
        const double t = wrap180(s - speakers[i].azimuth) / span;
        // The tolerances let a source exactly on a speaker land in the pair
        // that ends on it despite rounding in the wraps.
        if (t >= -1e-9 && t <= 1.000000001)
        {
            const double tc = std::clamp(t, 0.0, 1.0);
            gains[speakers[i].channel] = std::cos(tc * pi / 2.0);
            gains[speakers[j].channel] = std::sin(tc * pi / 2.0);
            return;
        }
    }

    // Only reachable when no pair spans the source, e.g. speakers stacked at
    // one azimuth: the nearest speaker takes it all.
    int nearest = 0;
    double nearestDistance = std::abs(wrap180(s - speakers[0].azimuth));
    for (int i = 1; i < count; ++i)
    {
        const double d = std::abs(wrap180(s - speakers[i].azimuth));
        if (d < nearestDistance)
        {
            nearest = i;
            nearestDistance = d;
        }
    }
    gains[speakers[nearest].channel] = 1.0;
}

void Panner::directionalPan(double azimuth, double elevation, PanGains& gains) const noexcept
{
    gains.fill(0.0);
    const double az = azimuth * degreesToRadians;
    const double el = elevation * degreesToRadians;
    const double sx = std::sin(az) * std::cos(el);
    const double sy = std::cos(az) * std::cos(el);
    const double sz = std::sin(el);

    double sum = 0.0;
    for (int c = 0; c < numChannels; ++c)
    {
        const auto p = speakerPosition(layoutKind, c);
        if (! p.positional)
            continue;
        const double azc = p.azimuth * degreesToRadians;
        const double elc = p.elevation * degreesToRadians;
        // Cosine of the angle between source and speaker.
        const double dot = std::sin(azc) * std::cos(elc) * sx + std::cos(azc) * std::cos(elc) * sy + std::sin(elc) * sz;
        if (dot > 0.0)
        {
            const double d2 = dot * dot;
            const double d4 = d2 * d2;
            gains[c] = d4;
            sum += d4 * d4;
        }
    }

    // No speaker in the source's front half-space (stereo from behind or
    // straight above): play it from the first speaker rather than not at all.
    if (sum < silentPower)
        gains[0] = 1.0;
}

void Panner::normalisePower(PanGains& gains) noexcept
{
    double s = 0.0;
    for (const double g : gains)
        s += g * g;
    if (s >= silentPower)
    {
        const double scale = 1.0 / std::sqrt(s);
        for (double& g : gains)
            g *= scale;
    }
}

} // namespace orvane
