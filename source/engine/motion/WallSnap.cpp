/*
 * Picks whichever of two reflection times lies closer to a delay.
 */
#include "WallSnap.h"

#include <algorithm>
#include <cmath>

namespace orvane
{

double wallSnapTime(double timeMs, double roomSize, double offset) noexcept
{
    constexpr double smallestRoomMetres = 3.0;
    constexpr double largestRoomMetres = 40.0;

    const double room = std::clamp(roomSize, smallestRoomMetres, largestRoomMetres);
    const double o = std::clamp(offset, 0.0, room / 2.0);
    const double nearMs = 1000.0 * (room - o) / speedOfSoundMetresPerSecond;
    const double farMs = 1000.0 * (room + o) / speedOfSoundMetresPerSecond;
    // Room 10 and offset 2 give about 23.3 and 35.0 ms, so 30 ms goes to 35.0; the strict
    // comparison leaves a tie at nearMs.
    return std::abs(timeMs - farMs) < std::abs(timeMs - nearMs) ? farMs : nearMs;
}

} // namespace orvane
