#include "TimbreEqualiser.h"

#include "Fourier.h"
#include "Layouts.h"
#include "Panner.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace orvane
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr int speakers = hrtf::speakerCount;

// Echo directions spread evenly over the sphere by a Fibonacci lattice; the
// upper half of them, each standing for the same area.
constexpr int latticePoints = 2048;

// The range made flat, the most the correction lifts or cuts anywhere, and
// how many times it is measured again through the re-designed responses
// (which a short response follows only roughly at first).
constexpr double lowestFrequency = 100.0;
constexpr double highestFrequency = 18000.0;
constexpr double limitDb = 18.0;
constexpr int passes = 3;

struct Direction
{
    double azimuth, elevation;
};

const std::vector<Direction>& upperHalf()
{
    static const auto directions = [] {
        std::vector<Direction> d;
        const double golden = pi * (3.0 - std::sqrt(5.0));
        for (int i = 0; i < latticePoints; ++i)
        {
            const double z = 1.0 - (2.0 * i + 1.0) / latticePoints;
            if (z < 0.0)
                break;
            const double ring = std::sqrt(1.0 - z * z), angle = golden * i;
            const double x = ring * std::sin(angle), y = ring * std::cos(angle);
            d.push_back({ std::atan2(x, y) * 180.0 / pi, std::asin(z) * 180.0 / pi });
        }
        return d;
    }();
    return directions;
}

std::size_t responseIndex(int speaker, int ear)
{
    return static_cast<std::size_t>(speaker * 2 + ear);
}

const float* tapsOf(const hrtf::SpeakerResponseSet& set, int speaker, int ear)
{
    return set.taps + responseIndex(speaker, ear) * static_cast<std::size_t>(set.length);
}

bool isSilent(const float* taps, int length)
{
    return std::none_of(taps, taps + length, [](float v) { return v < 0.0f || v > 0.0f; });
}

// Each response's spectrum, bins 0 … size / 2, with its delay rounded as the
// renderer rounds it.
std::vector<Bins> delayedSpectra(const hrtf::SpeakerResponseSet& set, int size)
{
    std::vector<Bins> spectra(static_cast<std::size_t>(speakers * 2));
    for (int speaker = 0; speaker < speakers; ++speaker)
        for (int ear = 0; ear < 2; ++ear)
        {
            Bins x(static_cast<std::size_t>(size));
            const float* taps = tapsOf(set, speaker, ear);
            for (int i = 0; i < set.length; ++i)
                x[static_cast<std::size_t>(i)] = taps[i];
            fft(x, false);
            x.resize(static_cast<std::size_t>(size / 2 + 1));
            const double delay = std::round(set.delays[responseIndex(speaker, ear)]);
            for (std::size_t k = 0; k < x.size(); ++k)
                x[k] *= std::polar(1.0, -2.0 * pi * static_cast<double>(k) * delay / size);
            spectra[responseIndex(speaker, ear)] = std::move(x);
        }
    return spectra;
}

double frequencyOf(std::size_t bin, int size, double sampleRate)
{
    return static_cast<double>(bin) * sampleRate / size;
}

// The power in a third of an octave round each bin (at least the bin itself).
std::vector<double> thirdOctaves(const std::vector<double>& power, int size, double sampleRate)
{
    std::vector<double> sums(power.size() + 1, 0.0);
    for (std::size_t k = 0; k < power.size(); ++k)
        sums[k + 1] = sums[k] + power[k];
    const double binWidth = sampleRate / size, halfBand = std::pow(2.0, 1.0 / 6.0);
    std::vector<double> smoothed(power.size());
    for (std::size_t k = 0; k < power.size(); ++k)
    {
        const double f = frequencyOf(k, size, sampleRate);
        const auto low = std::min(k, static_cast<std::size_t>(std::ceil(f / halfBand / binWidth)));
        const auto high = std::max(k, std::min(power.size() - 1, static_cast<std::size_t>(f * halfBand / binWidth)));
        smoothed[k] = (sums[high + 1] - sums[low]) / static_cast<double>(high + 1 - low);
    }
    return smoothed;
}

// The power both ears together receive for a unit echo, averaged over the
// upper half of the sphere, per bin 0 … size / 2 of a `size`-point spectrum
// at the set's rate.
std::vector<double> hemisphereTimbre(const hrtf::SpeakerResponseSet& set, int size)
{
    const auto spectra = delayedSpectra(set, size);
    Panner panner;
    panner.prepare(surround714);
    const auto& directions = upperHalf();
    std::vector<double> power(static_cast<std::size_t>(size / 2 + 1), 0.0);
    Bins sum(power.size());
    for (const auto& d : directions)
    {
        const auto gains = panner.panSparse(d.azimuth, d.elevation);
        for (int ear = 0; ear < 2; ++ear)
        {
            std::fill(sum.begin(), sum.end(), std::complex<double>());
            for (int i = 0; i < gains.count; ++i)
            {
                const auto& s = spectra[responseIndex(gains.channels[i], ear)];
                const double g = gains.gains[i];
                for (std::size_t k = 0; k < sum.size(); ++k)
                    sum[k] += g * s[k];
            }
            for (std::size_t k = 0; k < sum.size(); ++k)
                power[k] += std::norm(sum[k]);
        }
    }
    for (auto& p : power)
        p /= static_cast<double>(directions.size());
    return power;
}

// The level the set is heard at on average before it is equalised: the
// power at the centres of the thirds of an octave from 315 Hz to 12.5 kHz,
// averaged. The correction only reshapes: the echoes keep their loudness,
// which a dummy head equalised for the diffuse field gives the level of a
// speaker set around the listener.
double levelOf(const std::vector<double>& smoothed, int size, double sampleRate)
{
    double sum = 0.0;
    int count = 0;
    for (int third = -5; third <= 11; ++third)
    {
        const double centre = 1000.0 * std::pow(2.0, third / 3.0);
        const auto bin = static_cast<std::size_t>(std::lround(centre * size / sampleRate));
        if (bin < smoothed.size())
        {
            sum += smoothed[bin];
            ++count;
        }
    }
    return count > 0 ? sum / count : 1.0;
}

// The spectrum size for a set's responses: room for the correction's own
// ringing before the cepstrum wraps round.
int spectrumSizeFor(int length)
{
    int size = 1024;
    while (size < 4 * length)
        size *= 2;
    return size;
}

// One response with its magnitude times the correction, minimum phase, cut
// to its own length.
void redesign(const float* measured, int length, const std::vector<double>& correction, float* out)
{
    const int size = static_cast<int>(2 * (correction.size() - 1));
    auto magnitude = magnitudeOf(measured, length, size);
    for (std::size_t k = 0; k < magnitude.size(); ++k)
        magnitude[k] *= correction[std::min(k, magnitude.size() - k)];
    const auto response = minimumPhase(magnitude);
    // Tiny taps would make tiny inputs denormal for no audible gain.
    for (int i = 0; i < length; ++i)
    {
        const double v = response[static_cast<std::size_t>(i)];
        out[i] = std::abs(v) < 1e-9 ? 0.0f : static_cast<float>(v);
    }
}
} // namespace

OwnedResponseSet equaliseTimbre(const hrtf::SpeakerResponseSet& set)
{
    OwnedResponseSet out = ownedCopyOf(set);
    const int size = spectrumSizeFor(set.length);
    const auto bins = static_cast<std::size_t>(size / 2 + 1);
    const double top = std::min(highestFrequency, 0.8 * set.sampleRate / 2.0);
    const auto lowBin = static_cast<std::size_t>(std::ceil(lowestFrequency * size / set.sampleRate));
    const auto highBin = std::min(bins - 1, static_cast<std::size_t>(top * size / set.sampleRate));
    if (set.length <= 0 || lowBin >= highBin)
        return out;
    const double limit = std::pow(10.0, limitDb / 20.0);
    std::vector<double> correction(bins, 1.0);
    double level = 0.0;
    for (int pass = 0; pass < passes; ++pass)
    {
        const auto heard = thirdOctaves(hemisphereTimbre(out.view(), size), size, set.sampleRate);
        if (pass == 0)
            level = levelOf(heard, size, set.sampleRate);
        if (! std::isfinite(level) || level <= 0.0)
            return out; // a silent head, or one past what doubles hold: heard as it came
        for (std::size_t k = lowBin; k <= highBin; ++k)
            if (std::isfinite(heard[k]) && heard[k] > 0.0)
                correction[k] = std::clamp(correction[k] * std::sqrt(level / heard[k]), 1.0 / limit, limit);
        std::fill(correction.begin(), correction.begin() + static_cast<std::ptrdiff_t>(lowBin), correction[lowBin]);
        std::fill(correction.begin() + static_cast<std::ptrdiff_t>(highBin), correction.end(), correction[highBin]);
        for (int speaker = 0; speaker < speakers; ++speaker)
            for (int ear = 0; ear < 2; ++ear)
                if (const float* measured = tapsOf(set, speaker, ear); ! isSilent(measured, set.length))
                    redesign(measured, set.length, correction,
                             out.taps.data() + responseIndex(speaker, ear) * static_cast<std::size_t>(set.length));
    }
    if (! std::all_of(out.taps.begin(), out.taps.end(), [](float v) { return std::isfinite(v); }))
        return ownedCopyOf(set);
    return out;
}

} // namespace orvane
