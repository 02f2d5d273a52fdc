#pragma once

// The listener's head as the headphones render it. Each new orientation is
// reached by a glide at a steady rate along the shorter way round, so a
// tracker's steps (30 to 200 a second) are heard as a turn, never as a jump:
// headTurnGlideSeconds for the steps a tracker sends, longer for a jump
// wider than a head turns that fast (a recentre, a flipped axis), which is
// glided at headTurnFastestDegreesPerSecond.

#include "HeadOrientation.h"
#include "Motion.h"
#include "Realtime.h"
#include "SpatialKernels.h"

#include <algorithm>
#include <cmath>

namespace orvane
{

constexpr double headTurnGlideSeconds = 0.010;
constexpr double headTurnFastestDegreesPerSecond = 1500.0;

// The turn the voices' directions take for a listener whose head is
// oriented so: its inverse.
inline DirectionTurn directionTurnOf(const HeadOrientation& head) noexcept ORVANE_NONBLOCKING
{
    double m[3][3];
    head.inverse().toMatrix(m);
    DirectionTurn turn;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            turn.m[r][c] = static_cast<float>(m[r][c]);
    turn.sineTable = laneSineTable();
    // A head that only turns about the vertical (its quaternion has no x or
    // y part): each azimuth moves by the opposite of the head's yaw.
    if (std::fpclassify(head.x) == FP_ZERO && std::fpclassify(head.y) == FP_ZERO)
    {
        turn.aboutVertical = true;
        turn.azimuthStep = static_cast<float>(2.0 * std::atan2(head.z, head.w) * HeadOrientation::degreesPerRadian);
    }
    return turn;
}

class HeadTurn
{
public:
    void prepare(double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        snap();
    }

    // Glides from where the head stands now to `orientation`; the same
    // orientation again changes nothing.
    void setTarget(const HeadOrientation& orientation) noexcept ORVANE_NONBLOCKING
    {
        if (orientation.sameAs(target))
            return;
        from = ahead(0);
        target = orientation;
        target.toYawPitchRoll(targetAngles[0], targetAngles[1], targetAngles[2]);
        elapsed = 0.0;
        const double seconds = std::max(headTurnGlideSeconds, from.degreesTo(target) / headTurnFastestDegreesPerSecond);
        length = seconds * sampleRate;
    }

    // Yaw, pitch and roll of the orientation the head glides to, in degrees
    // (see HeadOrientation::fromYawPitchRoll), worked out once per target.
    const double* targetYawPitchRoll() const noexcept { return targetAngles; }

    // Where the head stands `samples` from now.
    HeadOrientation ahead(int samples) const noexcept ORVANE_NONBLOCKING
    {
        const double t = elapsed + samples;
        if (t >= length)
            return target;
        return from.towards(target, t / length);
    }

    void runOn(int samples) noexcept ORVANE_NONBLOCKING { elapsed = std::min(elapsed + samples, length); }
    bool gliding() const noexcept ORVANE_NONBLOCKING { return elapsed < length; }
    // Straight ahead and staying there: nothing to turn.
    bool atRest() const noexcept ORVANE_NONBLOCKING { return ! gliding() && target.isRest(); }
    // At the orientation asked for at once (after prepare or a reset).
    void snap() noexcept ORVANE_NONBLOCKING
    {
        from = target;
        elapsed = length = 0.0;
    }

private:
    double sampleRate = 48000.0;
    HeadOrientation from, target;
    double targetAngles[3] {};
    double elapsed = 0.0;
    double length = 0.0;
};

} // namespace orvane
