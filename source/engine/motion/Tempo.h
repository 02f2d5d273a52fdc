#pragma once

#include "Realtime.h"

namespace orvane
{

// A note division at a tempo as a delay time in ms, 0..5000.
// division: 0 = 1/1 ... 6 = 1/64 (clamped); timing: 0 straight, 1 dotted,
// 2 triplet (anything else straight); swing 0..100 % lengthens every synced
// delay by up to half.
double divisionToMs(double bpm, int division, int timing, double swingPercent) noexcept ORVANE_NONBLOCKING;

} // namespace orvane
