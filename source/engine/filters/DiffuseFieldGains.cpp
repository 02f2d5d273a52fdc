/*
 * Inverts a power spectrum in decibels, then clamps the result around its own 1 to 4 kHz mean, so
 * the limits follow the head's overall level rather than an absolute one.
 */
#include "DiffuseFieldGains.h"

#include <algorithm>
#include <cmath>

namespace orvane
{
namespace
{
double meanFrom1To4kHz(const std::vector<double>& gainDb, double sampleRate)
{
    const auto size = gainDb.size();
    double sum = 0.0;
    int count = 0;
    for (std::size_t i = 0; i <= size / 2; ++i)
    {
        const double hz = static_cast<double>(i) * sampleRate / static_cast<double>(size);
        if (hz >= 1000.0 && hz <= 4000.0)
        {
            sum += gainDb[i];
            ++count;
        }
    }
    return count > 0 ? sum / count : 0.0;
}
} // namespace

std::vector<double> diffuseFieldGains(const std::vector<double>& power, double sampleRate,
                                      const DiffuseFieldLimits& limits)
{
    // The 1e-12 floor keeps an empty bin finite, at about 117 dB before the clamp.
    std::vector<double> gainDb(power.size());
    for (std::size_t i = 0; i < power.size(); ++i)
        gainDb[i] = 10.0 * std::log10(diffusePowerPerEar / std::max(power[i], 1e-12));
    const double mid = meanFrom1To4kHz(gainDb, sampleRate);
    std::vector<double> gain(power.size());
    for (std::size_t i = 0; i < power.size(); ++i)
    {
        // Mirrored bins take the same limits: of 512 bins, bin 500 is judged at the frequency of
        // bin 12.
        const auto bin = std::min(i, power.size() - i);
        const double hz = static_cast<double>(bin) * sampleRate / static_cast<double>(power.size());
        const double mostLift = hz <= limits.liftedBandTopHz ? limits.liftedBandMostLiftDb : limits.mostLiftDb;
        gain[i] = std::pow(10.0, std::clamp(gainDb[i], mid - limits.mostCutDb, mid + mostLift) / 20.0);
    }
    return gain;
}

} // namespace orvane
