/*
 * Runs an iterative radix-2 FFT in place, on which the magnitudes and the minimum-phase
 * reconstruction are built. The reconstruction goes from log magnitude to cepstrum, back to a
 * spectrum that now carries phase, and from there to taps.
 */
#include "Fourier.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvane
{

void fft(Bins& x, bool inverse)
{
    const std::size_t n = x.size();
    // j counts with its bits reversed, carrying from the top bit down: 4, 2, 6, 1 and so on for n
    // = 8. Swapping only when i < j keeps a pair from being swapped back.
    for (std::size_t i = 1, j = 0; i < n; ++i)
    {
        std::size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(x[i], x[j]);
    }
    const double pi = std::acos(-1.0);
    for (std::size_t span = 2; span <= n; span <<= 1)
    {
        const double angle = (inverse ? 2.0 : -2.0) * pi / static_cast<double>(span);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (std::size_t start = 0; start < n; start += span)
        {
            std::complex<double> w(1.0, 0.0);
            for (std::size_t k = 0; k < span / 2; ++k)
            {
                const auto a = x[start + k];
                const auto b = x[start + k + span / 2] * w;
                x[start + k] = a + b;
                x[start + k + span / 2] = a - b;
                w *= step;
            }
        }
    }
    if (inverse)
        for (auto& v : x)
            v /= static_cast<double>(n);
}

namespace
{
std::vector<double> magnitudeOfBins(Bins x)
{
    fft(x, false);
    std::vector<double> m(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        m[i] = std::abs(x[i]);
    return m;
}
} // namespace

std::vector<double> magnitudeOf(const float* taps, int count, int size)
{
    // count must not exceed size; the bins past it stay zero.
    Bins x(static_cast<std::size_t>(size));
    for (int i = 0; i < count; ++i)
        x[static_cast<std::size_t>(i)] = taps[i];
    return magnitudeOfBins(std::move(x));
}

std::vector<double> magnitudeOf(const std::vector<double>& taps)
{
    return magnitudeOfBins(Bins(taps.begin(), taps.end()));
}

std::vector<double> minimumPhase(const std::vector<double>& magnitude)
{
    const std::size_t n = magnitude.size();
    // A floor 120 dB under the peak keeps the logarithm finite in deep notches.
    const double floor = 1e-6 * *std::max_element(magnitude.begin(), magnitude.end());
    Bins c(n);
    for (std::size_t i = 0; i < n; ++i)
        c[i] = std::log(std::max(magnitude[i], floor));
    fft(c, true);
    // Fold the cepstrum onto positive quefrencies.
    for (std::size_t i = 1; i < n / 2; ++i)
    {
        // With n = 8, bins 1 to 3 double to take over the share of 5 to 7, while 0 and 4 are their
        // own mirrors and keep their weight.
        c[i] = 2.0 * c[i].real();
        c[n - i] = 0.0;
    }
    c[0] = c[0].real();
    c[n / 2] = c[n / 2].real();
    fft(c, false);
    // The exponential undoes the logarithm: the real part gives the magnitude back, the imaginary
    // part becomes the phase.
    for (auto& v : c)
        v = std::exp(v);
    fft(c, true);
    std::vector<double> h(n);
    for (std::size_t i = 0; i < n; ++i)
        h[i] = c[i].real();
    return h;
}

} // namespace orvane
