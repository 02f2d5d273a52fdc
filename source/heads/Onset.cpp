/*
 * Times a response by its first crossing of a share of its own peak, so its overall gain does not
 * matter; silence gives 0.
 */
#include "Onset.h"

#include <algorithm>
#include <cmath>

namespace orvane::heads
{

double onsetOf(const float* response, int length)
{
    double peak = 0.0;
    for (int i = 0; i < length; ++i)
        peak = std::max(peak, std::abs(static_cast<double>(response[i])));
    if (peak == 0.0)
        return 0.0;
    const double level = onsetShareOfPeak * peak;
    int first = 0;
    // Ends by the peak sample at the latest, as that exceeds the level.
    while (std::abs(static_cast<double>(response[first])) < level)
        ++first;
    if (first == 0)
        return 0.0;
    const double before = std::abs(static_cast<double>(response[first - 1]));
    const double at = std::abs(static_cast<double>(response[first]));
    // With level 0.1, 0.05 at sample 6 and 0.25 at 7 give 6.25.
    return first - 1 + (level - before) / (at - before);
}

} // namespace orvane::heads
