#pragma once

// The little spectral arithmetic head-related responses are designed with,
// never on the audio path: a power-of-two FFT and minimum-phase
// reconstruction. Shared by the build-time tool that designs the compiled-in
// heads, the headphones' timbre equaliser and the loader of a listener's own
// head.

#include <complex>
#include <vector>

namespace orvane
{

using Bins = std::vector<std::complex<double>>;

// In place; size a power of two. inverse includes the 1/N.
void fft(Bins& x, bool inverse);

// |H| of `taps` zero-padded to `size` bins.
std::vector<double> magnitudeOf(const float* taps, int count, int size);
// |H| of a whole spectrum's worth of taps (a power of two of them).
std::vector<double> magnitudeOf(const std::vector<double>& taps);

// The minimum-phase response with this magnitude (one value per bin of a full
// `size`-bin spectrum), by folding the real cepstrum: the causal response with
// the least delay for the magnitude, so a short filter keeps nearly all of it.
std::vector<double> minimumPhase(const std::vector<double>& magnitude);

} // namespace orvane
