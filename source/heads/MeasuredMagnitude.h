#pragma once

// The magnitude spectrum of one measured response, as the equaliser and the
// design read it.

#include "MeasuredHead.h"

#include <vector>

namespace orvane::heads
{

// The most samples of a measured response analysed, from just before its
// onset: 1024 hold the head and pinnae (a few milliseconds even at 192 kHz)
// and the room's first reflections are long past what a designed head keeps.
constexpr int analysedLength = 1024;

// Bins of the spectra a head is designed with: a power of two, at least 1024
// and twice the analysed length, so the cepstrum of the minimum-phase
// reconstruction does not wrap round into the response.
int spectrumSizeFor(const MeasuredHead& head);

// |H| of the analysed part of one ear's response, `size` bins.
std::vector<double> measuredMagnitude(const MeasuredHead& head, int direction, int ear, int size);

} // namespace orvane::heads
