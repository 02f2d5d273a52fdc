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

// cos and sin of t x 90 degrees for t in [0, 1], to about 1e-9 (Taylor
// series on the first eighth of a turn, the rest by symmetry): far finer
// than the float gains they become, at a fraction of the cost of the
// library's sincos, which a hundred voices would call every block.
void quarterCircle(double t, double& cosine, double& sine) noexcept
{
    const bool upperHalf = t > 0.5;
    const double x = (upperHalf ? 1.0 - t : t) * (pi / 2.0); // 0..pi/4
    const double x2 = x * x;
    const double s = x * (1.0 + x2 * (-1.0 / 6.0 + x2 * (1.0 / 120.0 + x2 * (-1.0 / 5040.0 + x2 * (1.0 / 362880.0)))));
    const double c = 1.0 + x2 * (-0.5 + x2 * (1.0 / 24.0 + x2 * (-1.0 / 720.0 + x2 * (1.0 / 40320.0
                     + x2 * (-1.0 / 3628800.0)))));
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

// The search skips a pair that spans nothing; so does the vector pan.
void copyRing(const std::array<PanSpeaker, maxChannels>& speakers, int count, PanRing& ring) noexcept
{
    ring = PanRing {};
    ring.count = count;
    for (int i = 0; i < count; ++i)
    {
        ring.azimuth[i] = static_cast<float>(speakers[i].azimuth);
        ring.span[i] = std::abs(speakers[i].span) < 1e-9 ? 0.0f : static_cast<float>(speakers[i].span);
        ring.channel[i] = speakers[i].channel;
        ring.nextChannel[i] = speakers[(i + 1) % count].channel;
    }
}

// The products in the order the law multiplies them, so the dot product
// rounds exactly as when it worked them out for every source.
Panner::SpeakerDirection directionOf(const SpeakerPosition& p) noexcept
{
    const double az = p.azimuth * degreesToRadians;
    const double el = p.elevation * degreesToRadians;
    return { p.positional, std::sin(az) * std::cos(el), std::cos(az) * std::cos(el), std::sin(el) };
}
} // namespace

void Panner::prepare(int kind) noexcept
{
    if (prepared && kind == layoutKind)
        return;
    prepared = true;
    layoutKind = kind;
    // A field has channels but no speakers to pan over.
    numChannels = isAmbisonic(kind) ? 0 : std::min(channelCount(kind), maxChannels);
    numEarSpeakers = 0;
    numHeightSpeakers = 0;
    heightElevation = 45.0;

    for (int c = 0; c < numChannels; ++c)
    {
        const auto p = speakerPosition(kind, c);
        directions[static_cast<std::size_t>(c)] = directionOf(p);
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
    buildPairLookup(earSpeakers.data(), numEarSpeakers, earPairs);
    buildPairLookup(heightSpeakers.data(), numHeightSpeakers, heightPairs);
    copyRing(earSpeakers, numEarSpeakers, rings.ear);
    copyRing(heightSpeakers, numHeightSpeakers, rings.height);
    rings.heightElevation = static_cast<float>(heightElevation);
    prepareDirections();
}

void Panner::prepareDirections() noexcept
{
    directional = {};
    directional.sineTable = laneSineTable();
    for (int c = 0; c < numChannels; ++c)
    {
        const SpeakerDirection& speaker = directions[static_cast<std::size_t>(c)];
        if (! speaker.positional)
            continue;
        const int i = directional.count++;
        if (c == 0)
            directional.fallback = i;
        directional.channel[i] = c;
        directional.x[i] = static_cast<float>(speaker.x);
        directional.y[i] = static_cast<float>(speaker.y);
        directional.z[i] = static_cast<float>(speaker.z);
    }
}

// A step with no speaker inside it (nor within a rounding error of it) lies
// wholly in one pair, the one the search finds for any direction in it.
void Panner::buildPairLookup(const PanSpeaker* speakers, int count, PairLookup& lookup) noexcept
{
    constexpr double margin = 1e-6;
    constexpr double stepDegrees = 1.0 / pairStepsPerDegree;
    for (int b = 0; b < pairSteps; ++b)
    {
        const double from = -180.0 + b * stepDegrees;
        const double to = from + stepDegrees;
        lookup[b] = -1;
        if (count < 2)
            continue;
        bool speakerInside = false;
        for (int i = 0; i < count; ++i)
        {
            const double a = speakers[i].azimuth;
            for (const double turn : { -360.0, 0.0, 360.0 })
                speakerInside |= a + turn > from - margin && a + turn < to + margin;
        }
        if (speakerInside)
            continue;
        const RingPair pair = ringPair(speakers, count, from + 0.5 * stepDegrees);
        if (pair.count != 2)
            continue;
        for (int i = 0; i < count; ++i)
            if (speakers[i].channel == pair.channels[0])
                lookup[b] = static_cast<signed char>(i);
    }
}

Panner::RingPair Panner::lookUpPair(const PanSpeaker* speakers, int count, const PairLookup& lookup,
                                    double azimuth) noexcept
{
    const double s = wrap180(azimuth);
    if (! (s >= -180.0 && s < 180.0)) // NaN: the search knows what to do
        return ringPair(speakers, count, azimuth);
    const int step = std::clamp(static_cast<int>((s + 180.0) * pairStepsPerDegree), 0, pairSteps - 1);
    const int i = lookup[step];
    if (i < 0)
        return ringPair(speakers, count, azimuth);
    // The same arithmetic as the search, for the pair it would find.
    RingPair pair;
    const int j = i + 1 < count ? i + 1 : 0;
    const double t = wrap180(s - speakers[i].azimuth) / speakers[i].span;
    pair.count = 2;
    pair.channels[0] = speakers[i].channel;
    pair.channels[1] = speakers[j].channel;
    quarterCircle(std::clamp(t, 0.0, 1.0), pair.gains[0], pair.gains[1]);
    return pair;
}

SpeakerGains Panner::pan(double azimuth, double elevation) const noexcept
{
    SpeakerGains out {};
    const SparseGains sparse = panSparse(azimuth, elevation);
    for (int i = 0; i < sparse.count; ++i)
        out[sparse.channels[i]] = sparse.gains[i];
    return out;
}

SparseGains Panner::panSparse(double azimuth, double elevation) const noexcept
{
    SparseGains out;
    if (numChannels == 0)
        return out;

    if (numEarSpeakers < 3)
    {
        PanGains gains {};
        directionalPan(azimuth, elevation, gains);
        normalisePower(gains);
        for (int c = 0; c < maxChannels; ++c)
            if (gains[c] != 0.0)
            {
                out.channels[out.count] = static_cast<unsigned char>(c);
                out.gains[out.count++] = static_cast<float>(gains[c]);
            }
        return out;
    }

    // At most a pair on each ring. Below the height speakers' own elevation
    // the two rings share a constant-power fade; at it, everything is on the
    // height ring.
    int channels[4] {};
    double gains[4] {};
    int count = 0;
    const RingPair ear = lookUpPair(earSpeakers.data(), numEarSpeakers, earPairs, azimuth);
    double earWeight = 1.0, upWeight = 0.0;
    RingPair height;
    if (numHeightSpeakers > 0)
    {
        height = lookUpPair(heightSpeakers.data(), numHeightSpeakers, heightPairs, azimuth);
        const double f = std::clamp(std::clamp(elevation, 0.0, 90.0) / std::max(heightElevation, 1.0), 0.0, 1.0);
        quarterCircle(f, earWeight, upWeight);
    }
    for (int i = 0; i < ear.count; ++i)
    {
        channels[count] = ear.channels[i];
        gains[count++] = ear.gains[i] * earWeight;
    }
    for (int i = 0; i < height.count; ++i)
    {
        channels[count] = height.channels[i];
        gains[count++] = height.gains[i] * upWeight;
    }

    double power = 0.0;
    for (int i = 0; i < count; ++i)
        power += gains[i] * gains[i];
    const double scale = power >= silentPower ? 1.0 / std::sqrt(power) : 1.0;
    for (int i = 0; i < count; ++i)
        if (gains[i] != 0.0)
        {
            out.channels[out.count] = static_cast<unsigned char>(channels[i]);
            out.gains[out.count++] = static_cast<float>(gains[i] * scale);
        }
    return out;
}

void Panner::ringPan(const PanSpeaker* speakers, int count, double azimuth, PanGains& gains) noexcept
{
    gains.fill(0.0);
    const RingPair pair = ringPair(speakers, count, azimuth);
    for (int i = 0; i < pair.count; ++i)
        gains[pair.channels[i]] = pair.gains[i];
}

Panner::RingPair Panner::ringPair(const PanSpeaker* speakers, int count, double azimuth) noexcept
{
    RingPair pair;
    if (count <= 0)
        return pair;
    if (count == 1)
    {
        pair.count = 1;
        pair.channels[0] = speakers[0].channel;
        pair.gains[0] = 1.0;
        return pair;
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
            pair.count = 2;
            pair.channels[0] = speakers[i].channel;
            pair.channels[1] = speakers[j].channel;
            quarterCircle(tc, pair.gains[0], pair.gains[1]);
            return pair;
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
    pair.count = 1;
    pair.channels[0] = speakers[nearest].channel;
    pair.gains[0] = 1.0;
    return pair;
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
        const auto& speaker = directions[static_cast<std::size_t>(c)];
        if (! speaker.positional)
            continue;
        // Cosine of the angle between source and speaker.
        const double dot = speaker.x * sx + speaker.y * sy + speaker.z * sz;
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
