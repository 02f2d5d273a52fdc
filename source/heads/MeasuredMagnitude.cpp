/*
 * Chooses the stretch of a response to transform and the transform's size, both capped by
 * analysedLength.
 */
#include "MeasuredMagnitude.h"

#include "Fourier.h"
#include "Onset.h"

#include <algorithm>
#include <cmath>

namespace orvane::heads
{
namespace
{
// Samples kept before the onset, so the window cuts nothing of the rise.
constexpr int leadIn = 16;
} // namespace

int spectrumSizeFor(const MeasuredHead& head)
{
    const int analysed = std::min(head.length, analysedLength);
    int size = 1024;
    // 300 samples stay at 1024 bins; 1024 or more need 2048.
    while (size < 2 * analysed)
        size *= 2;
    return size;
}

std::vector<double> measuredMagnitude(const MeasuredHead& head, int direction, int ear, int size)
{
    const float* response = head.response(direction, ear);
    int start = 0;
    // Of 4096 samples, an onset at 10.4 starts at 0, not -6, and one at 4000 at 3072, so a full
    // window always fits.
    if (head.length > analysedLength)
        start = std::clamp(static_cast<int>(std::floor(onsetOf(response, head.length))) - leadIn, 0,
                           head.length - analysedLength);
    return magnitudeOf(response + start, std::min(head.length - start, analysedLength), size);
}

} // namespace orvane::heads
