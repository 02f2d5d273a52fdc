/*
 * Scales the length of one beat in milliseconds by a note's beats, a dotted or triplet factor and
 * a swing stretch.
 */
#include "Tempo.h"

#include <algorithm>

namespace orvane
{

double divisionToMs(double bpm, int division, int timing, double swingPercent) noexcept
{
    constexpr double beatsOfDivision[] { 4.0, 2.0, 1.0, 0.5, 0.25, 0.125, 0.0625 };
    constexpr double dottedFactor = 1.5;
    constexpr double tripletFactor = 2.0 / 3.0;
    constexpr double maxSwingStretch = 0.5;
    constexpr double maxDelayMs = 5000.0;

    const double b = std::clamp(bpm, 20.0, 320.0);
    double beats = beatsOfDivision[std::clamp(division, 0, 6)];
    if (timing == 1)
        beats *= dottedFactor;
    else if (timing == 2)
        beats *= tripletFactor;
    const double swingStretch = 1.0 + std::clamp(swingPercent, 0.0, 100.0) * maxSwingStretch / 100.0;
    // At 120 bpm a dotted 1/8 is 500 x 0.75 = 375 ms; a straight 1/1 at 20 bpm gives 12000, cut to
    // 5000.
    return std::clamp(60000.0 / b * beats * swingStretch, 0.0, maxDelayMs);
}

} // namespace orvane
