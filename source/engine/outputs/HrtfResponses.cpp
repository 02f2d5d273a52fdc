#include "HrtfResponses.h"

#include "TimbreEqualiser.h"

#include <algorithm>
#include <cmath>

namespace orvane
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// The interpolating low-pass: a sinc cut at 94 % of the lower of the two
// Nyquist frequencies, 12 zero crossings each side under a Kaiser window of
// beta 4. It keeps the set's spectrum within 0.5 dB up to 86 % of that
// Nyquist frequency (19 kHz of the 44.1 kHz set's 22.05), is 19 dB down at
// it and at least 45 dB down from 5 % above it: what the set carries near its
// top is neither mirrored above it when going up nor folded back below the
// new Nyquist frequency when going down. The images of the set's band stay
// about 50 dB under its 1 to 8 kHz level.
constexpr double kernelHalfWidth = 12.0;
constexpr double kaiserBeta = 4.0;
constexpr double cutoffShare = 0.94;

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
    // Within 1e-12 of the centre the quotient is 1 to double precision.
    const double sinc = std::abs(x) < 1e-12 ? 1.0 : std::sin(pi * x) / (pi * x);
    const double r = x / kernelHalfWidth;
    static const double windowPeak = besselI0(kaiserBeta);
    return sinc * besselI0(kaiserBeta * std::sqrt(1.0 - r * r)) / windowPeak;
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

// The compiled-in sets with their timbre equalised, once per process: the
// same for every instance.
const std::vector<OwnedResponseSet>& builtInSets()
{
    static const auto sets = [] {
        std::vector<OwnedResponseSet> v;
        for (int i = 0; i < hrtf::measuredSetCount; ++i)
            v.push_back(equaliseTimbre(hrtf::measuredSets[i]));
        return v;
    }();
    return sets;
}

const OwnedResponseSet& sourceSetFor(double sampleRate)
{
    const auto& sets = builtInSets();
    const auto begin = sets.begin(), end = sets.end();
    for (double family : { 11025.0, 8000.0 })
        if (inFamily(sampleRate, family))
            for (auto s = begin; s != end; ++s)
                if (inFamily(s->sampleRate, family))
                    return *s;
    return *std::min_element(begin, end, [sampleRate](const auto& a, const auto& b) {
        return std::abs(std::log(a.sampleRate / sampleRate)) < std::abs(std::log(b.sampleRate / sampleRate));
    });
}

// The delay a response starts after, in samples at `rate`: within what a
// head's can be, whatever a damaged set says, so no cast below overflows and
// no history grows past a few milliseconds.
double boundedDelay(double delay, double rate)
{
    if (! (delay > 0.0)) // negative, 0 or NaN
        return 0.0;
    return std::min(delay, longestHeadDelaySeconds * rate);
}

bool allFinite(const float* values, std::size_t count)
{
    return std::all_of(values, values + count, [](float v) { return std::isfinite(v); });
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
    return std::none_of(taps, taps + length, [](float v) { return v < 0.0f || v > 0.0f; });
}

// The low-pass's zero-crossing rate: twice its cut-off frequency.
double bandwidthFor(double fromRate, double toRate)
{
    return std::min(fromRate, toRate) * cutoffShare;
}

// Samples at toRate the kernel reaches either side of an input tap.
double kernelReach(double fromRate, double toRate)
{
    return kernelHalfWidth / bandwidthFor(fromRate, toRate) * toRate;
}

// Samples a resampled response starts before its delayed first tap: the
// kernel's whole reach, so nothing of its left half is cut off.
int leadFor(double fromRate, double toRate)
{
    return static_cast<int>(std::ceil(kernelReach(fromRate, toRate)));
}
} // namespace

int resampledLength(int length, double fromRate, double toRate)
{
    // From the lead to the kernel's reach past the last tap, with one more
    // for the first tap's fractional place; whole groups of four taps, which
    // the kernels' loops take in one go.
    const double span = (length - 1) * (toRate / fromRate) + kernelReach(fromRate, toRate);
    return roundUpTo(leadFor(fromRate, toRate) + static_cast<int>(std::ceil(span)) + 1, 4);
}

EarFilter resampleResponse(const float* taps, int length, double delay, double fromRate, double toRate)
{
    delay = boundedDelay(delay, fromRate);
    const double ratio = toRate / fromRate;
    const double bandwidth = bandwidthFor(fromRate, toRate);
    const int newLength = resampledLength(length, fromRate, toRate);
    EarFilter out;
    out.delay = static_cast<int>(std::floor(delay * ratio)) - leadFor(fromRate, toRate);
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
    return responsesAtRate(sourceSetFor(sampleRate).view(), sampleRate);
}

bool isRenderable(const hrtf::SpeakerResponseSet& set)
{
    constexpr auto responses = static_cast<std::size_t>(2 * hrtf::speakerCount);
    if (! (set.sampleRate >= 8000.0 && set.sampleRate <= 384000.0) || set.length <= 0 || set.length > longestHeadTaps
        || set.taps == nullptr || set.delays == nullptr)
        return false;
    const double latest = longestHeadDelaySeconds * set.sampleRate;
    return std::all_of(set.delays, set.delays + responses, [latest](float d) { return d >= 0.0f && d <= latest; })
           && allFinite(set.taps, responses * static_cast<std::size_t>(set.length));
}

SpeakerResponses speakerResponsesOf(const hrtf::SpeakerResponseSet& set, double sampleRate)
{
    if (! isRenderable(set))
        return speakerResponsesAt(sampleRate);
    return responsesAtRate(equaliseTimbre(set).view(), sampleRate);
}

SpeakerResponses responsesAtRate(const hrtf::SpeakerResponseSet& set, double sampleRate)
{
    SpeakerResponses r;
    r.sampleRate = sampleRate;
    const bool measured = sameRate(set.sampleRate, sampleRate);
    r.length = measured ? roundUpTo(set.length, 4) : resampledLength(set.length, set.sampleRate, sampleRate);

    for (int speaker = 0; speaker < hrtf::speakerCount; ++speaker)
        for (int ear = 0; ear < 2; ++ear)
        {
            const int index = speaker * 2 + ear;
            const float* taps = set.taps + static_cast<std::size_t>(index) * static_cast<std::size_t>(set.length);
            const double delay = boundedDelay(set.delays[index], set.sampleRate);
            auto& filter = r.ears[static_cast<std::size_t>(speaker)][static_cast<std::size_t>(ear)];
            if (isSilent(taps, set.length))
                continue; // the LFE: not filtered at all
            if (measured)
            {
                filter.taps.assign(taps, taps + set.length);
                filter.taps.resize(static_cast<std::size_t>(r.length), 0.0f); // the kernels take 4 taps at a time
                filter.delay = static_cast<int>(std::lround(delay));
            }
            else
                filter = resampleResponse(taps, set.length, delay, set.sampleRate, sampleRate);
        }
    startAtZero(r);
    return r;
}

} // namespace orvane
