#include "HrtfResponses.h"

#include <algorithm>
#include <cmath>

namespace orvane
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// Zero crossings of the interpolating sinc on each side, and the shape of
// its Kaiser window: ripple and aliasing far below the responses' own detail.
constexpr double kernelHalfWidth = 8.0;
constexpr double kaiserBeta = 8.0;

double besselI0(double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 40; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

// The windowed sinc at x zero-crossing intervals from its centre.
double kernel(double x)
{
    if (std::abs(x) >= kernelHalfWidth)
        return 0.0;
    const double sinc = x == 0.0 ? 1.0 : std::sin(pi * x) / (pi * x);
    const double r = x / kernelHalfWidth;
    return sinc * besselI0(kaiserBeta * std::sqrt(1.0 - r * r)) / besselI0(kaiserBeta);
}

bool sameRate(double a, double b)
{
    return std::abs(a - b) < 0.5;
}

bool inFamily(double rate, double base)
{
    const double multiple = rate / base;
    return std::abs(multiple - std::round(multiple)) < 1e-9;
}

const hrtf::SpeakerResponseSet& sourceSetFor(double sampleRate)
{
    const auto* begin = hrtf::measuredSets;
    const auto* end = hrtf::measuredSets + hrtf::measuredSetCount;
    for (double family : { 11025.0, 8000.0 })
        if (inFamily(sampleRate, family))
            for (const auto* s = begin; s != end; ++s)
                if (inFamily(s->sampleRate, family))
                    return *s;
    return *std::min_element(begin, end, [sampleRate](const auto& a, const auto& b) {
        return std::abs(std::log(a.sampleRate / sampleRate)) < std::abs(std::log(b.sampleRate / sampleRate));
    });
}

int roundUpTo(int value, int step)
{
    return (value + step - 1) / step * step;
}

// Shifts every delay by the same amount so the earliest is 0.
void startAtZero(SpeakerResponses& r)
{
    int earliest = 0, latest = 0;
    bool first = true;
    for (auto& speaker : r.ears)
        for (auto& ear : speaker)
            if (! ear.taps.empty())
            {
                earliest = first ? ear.delay : std::min(earliest, ear.delay);
                first = false;
            }
    for (auto& speaker : r.ears)
        for (auto& ear : speaker)
        {
            ear.delay -= earliest;
            latest = std::max(latest, ear.delay);
        }
    r.longestDelay = latest;
}

bool isSilent(const float* taps, int length)
{
    return std::all_of(taps, taps + length, [](float v) { return v == 0.0f; });
}
} // namespace

EarFilter resampleResponse(const float* taps, int length, double delay, double fromRate, double toRate, int newLength,
                           int lead)
{
    const double ratio = toRate / fromRate;
    // Below the lower Nyquist frequency; a little lower when going down, so
    // what lies just under the old one does not fold back.
    const double bandwidth = std::min(fromRate, toRate) * (toRate < fromRate ? 0.9 : 1.0);
    EarFilter out;
    out.delay = static_cast<int>(std::floor(delay * ratio)) - lead;
    out.taps.resize(static_cast<std::size_t>(newLength));
    for (int i = 0; i < newLength; ++i)
    {
        const double t = (out.delay + i) / toRate;
        double sum = 0.0;
        for (int k = 0; k < length; ++k)
            sum += taps[k] * kernel((t - (k + delay) / fromRate) * bandwidth);
        out.taps[static_cast<std::size_t>(i)] = static_cast<float>(sum * bandwidth / toRate);
    }
    return out;
}

SpeakerResponses speakerResponsesAt(double sampleRate)
{
    const auto& set = sourceSetFor(sampleRate);
    SpeakerResponses r;
    r.sampleRate = sampleRate;
    const bool measured = sameRate(set.sampleRate, sampleRate);
    const double ratio = sampleRate / set.sampleRate;
    const int lead = measured ? 0 : static_cast<int>(std::ceil(2.0 * std::max(1.0, ratio)));
    // Whole groups of four taps, which the kernels' loops take in one go.
    r.length = measured ? set.length : roundUpTo(static_cast<int>(std::ceil(set.length * ratio)) + 2 * lead, 4);

    for (int speaker = 0; speaker < hrtf::speakerCount; ++speaker)
        for (int ear = 0; ear < 2; ++ear)
        {
            const int index = speaker * 2 + ear;
            const float* taps = set.taps + static_cast<std::size_t>(index) * set.length;
            const double delay = set.delays[index];
            auto& filter = r.ears[static_cast<std::size_t>(speaker)][static_cast<std::size_t>(ear)];
            if (isSilent(taps, set.length))
                continue; // the LFE: not filtered at all
            if (measured)
            {
                filter.taps.assign(taps, taps + set.length);
                filter.delay = static_cast<int>(std::lround(delay));
            }
            else
                filter = resampleResponse(taps, set.length, delay, set.sampleRate, sampleRate, r.length, lead);
        }
    startAtZero(r);
    return r;
}

} // namespace orvane
