#pragma once

// A power spectrum in thirds of an octave, as the ear resolves it: the
// standard bands, 1 kHz times powers of 2^(1/3).

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace orvane::listening
{

// The centre of the nth third of an octave from 1 kHz (n = -5: 315 Hz,
// 11: 12.5 kHz, 12: 16 kHz).
inline double thirdOctaveCentre(int n)
{
    return 1000.0 * std::pow(2.0, n / 3.0);
}

// The mean of `power` (bins 0 … of a `size`-point spectrum at sampleRate,
// DC left out) over the third of an octave round `centre`, and over no less
// than `narrowest` Hz round it; in decibels.
inline double thirdOctaveDb(const std::vector<double>& power, int size, double sampleRate, double centre,
                            double narrowest = 0.0)
{
    const double low = std::min(centre * std::pow(2.0, -1.0 / 6.0), centre - narrowest / 2.0);
    const double high = std::max(centre * std::pow(2.0, 1.0 / 6.0), centre + narrowest / 2.0);
    double sum = 0.0;
    int count = 0;
    for (std::size_t k = 1; k < power.size(); ++k)
        if (const double f = static_cast<double>(k) * sampleRate / size; f >= low && f < high)
        {
            sum += power[k];
            ++count;
        }
    return 10.0 * std::log10(sum / count);
}

} // namespace orvane::listening
