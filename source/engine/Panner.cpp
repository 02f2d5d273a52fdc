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

// cos and sin of t x 90 degrees for t in [0, 1], to about 1e-14: plenty for
// gains that end up as floats, at a fraction of the cost of the library's
// sincos, which a hundred voices call every block.
void quarterCircle(double t, double& cosine, double& sine) noexcept
{
    const bool upperHalf = t > 0.5;
    const double x = (upperHalf ? 1.0 - t : t) * (pi / 2.0); // 0..pi/4
    const double x2 = x * x;
    const double s = x * (1.0 + x2 * (-1.0 / 6.0 + x2 * (1.0 / 120.0 + x2 * (-1.0 / 5040.0 + x2 * (1.0 / 362880.0
                     + x2 * (-1.0 / 39916800.0 + x2 * (1.0 / 6227020800.0)))))));
    const double c = 1.0 + x2 * (-0.5 + x2 * (1.0 / 24.0 + x2 * (-1.0 / 720.0 + x2 * (1.0 / 40320.0
                     + x2 * (-1.0 / 3628800.0 + x2 * (1.0 / 479001600.0 + x2 * (-1.0 / 87178291200.0)))))));
    cosine = upperHalf ? s : c;
    sine = upperHalf ? c : s;
}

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
void setSpans(std::array<PanSpeaker, maxChannels>& speakers, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        speakers[i].span = wrap180(speakers[(i + 1) % count].azimuth - speakers[i].azimuth);
}
} // namespace

void Panner::prepare(int kind) noexcept
{
    if (prepared && kind == layoutKind)
        return;
    prepared = true;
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
    setSpans(earSpeakers, numEarSpeakers);
    setSpans(heightSpeakers, numHeightSpeakers);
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
            double ear = 1.0, up = 0.0;
            quarterCircle(f, ear, up);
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
        const int j = i + 1 < count ? i + 1 : 0;
        const double span = speakers[i].span;
        if (std::abs(span) < 1e-9)
            continue;
        const double t = wrap180(s - speakers[i].azimuth) / span;
        // The tolerances let a source exactly on a speaker land in the pair
        // that ends on it despite rounding in the wraps.
        if (t >= -1e-9 && t <= 1.000000001)
        {
            const double tc = std::clamp(t, 0.0, 1.0);
            quarterCircle(tc, gains[speakers[i].channel], gains[speakers[j].channel]);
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
