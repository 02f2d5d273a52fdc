#pragma once

// Where a listener's head points, as a unit quaternion in the engine's own
// frame: x to the right, y ahead, z up (the frame speaker directions use).
// It turns the straight-ahead head into the listener's: a head at rest is
// the identity. Plain arithmetic, usable on any thread.

#include "Realtime.h"

#include <algorithm>
#include <cmath>

namespace orvane
{

struct HeadOrientation
{
    double w = 1.0, x = 0.0, y = 0.0, z = 0.0;

    static constexpr double degreesPerRadian = 57.295779513082320876798;

    // yaw: where the face points, in the engine's azimuth (degrees, positive
    // to the right); pitch: positive raises the face; roll: positive tilts
    // the head towards the right shoulder. Applied in that order, each about
    // the head's own axes as the previous ones left them (yaw about the
    // vertical, pitch about the ears' axis, roll about the nose).
    static HeadOrientation fromYawPitchRoll(double yawDegrees, double pitchDegrees, double rollDegrees) noexcept
        ORVANE_NONBLOCKING
    {
        const HeadOrientation yaw = about(0.0, 0.0, 1.0, -yawDegrees);
        const HeadOrientation pitch = about(1.0, 0.0, 0.0, pitchDegrees);
        const HeadOrientation roll = about(0.0, 1.0, 0.0, rollDegrees);
        return yaw * pitch * roll;
    }

    // A turn of `degrees` about the unit axis (ax, ay, az), counter-clockwise
    // seen from the axis's tip.
    static HeadOrientation about(double ax, double ay, double az, double degrees) noexcept ORVANE_NONBLOCKING
    {
        const double half = 0.5 * degrees / degreesPerRadian;
        const double s = std::sin(half);
        return { std::cos(half), ax * s, ay * s, az * s };
    }

    HeadOrientation operator*(const HeadOrientation& o) const noexcept ORVANE_NONBLOCKING
    {
        return { w * o.w - x * o.x - y * o.y - z * o.z, w * o.x + x * o.w + y * o.z - z * o.y,
                 w * o.y - x * o.z + y * o.w + z * o.x, w * o.z + x * o.y - y * o.x + z * o.w };
    }

    HeadOrientation inverse() const noexcept ORVANE_NONBLOCKING { return { w, -x, -y, -z }; }

    // The same orientation at unit length; anything without a length (zero,
    // NaN, infinite) is a head at rest.
    HeadOrientation normalised() const noexcept ORVANE_NONBLOCKING
    {
        const double length = std::sqrt(w * w + x * x + y * y + z * z);
        if (! std::isfinite(length) || length < 1e-9)
            return {};
        // The one of q and -q with w >= 0: both are the same orientation,
        // and keeping one makes equal orientations compare equal.
        const double scale = (w < 0.0 ? -1.0 : 1.0) / length;
        return { w * scale, x * scale, y * scale, z * scale };
    }

    // Exactly straight ahead: no part of a turn at all.
    bool isRest() const noexcept ORVANE_NONBLOCKING
    {
        return std::fpclassify(x) == FP_ZERO && std::fpclassify(y) == FP_ZERO && std::fpclassify(z) == FP_ZERO;
    }
    // The very same numbers (both normalised, so one orientation has one form).
    bool sameAs(const HeadOrientation& o) const noexcept ORVANE_NONBLOCKING
    {
        return ! std::islessgreater(w, o.w) && ! std::islessgreater(x, o.x) && ! std::islessgreater(y, o.y)
               && ! std::islessgreater(z, o.z);
    }

    // Degrees between two orientations (0 to 180).
    double degreesTo(const HeadOrientation& o) const noexcept ORVANE_NONBLOCKING
    {
        const double dot = std::abs(w * o.w + x * o.x + y * o.y + z * o.z);
        return 2.0 * std::acos(std::min(dot, 1.0)) * degreesPerRadian;
    }

    // The way from here to `o` at fraction t (0 to 1) at a steady rate, by
    // the shorter way round.
    HeadOrientation towards(const HeadOrientation& o, double t) const noexcept ORVANE_NONBLOCKING
    {
        double dot = w * o.w + x * o.x + y * o.y + z * o.z;
        const double sign = dot < 0.0 ? -1.0 : 1.0;
        dot = std::min(std::abs(dot), 1.0);
        double a = 1.0 - t, b = t;
        const double angle = std::acos(dot);
        // Near each other the straight line is the arc, to rounding.
        if (angle > 1e-6)
        {
            const double s = std::sin(angle);
            a = std::sin((1.0 - t) * angle) / s;
            b = std::sin(t * angle) / s;
        }
        b *= sign;
        return HeadOrientation { a * w + b * o.w, a * x + b * o.x, a * y + b * o.y, a * z + b * o.z }.normalised();
    }

    // The rotation as a matrix, row by row: m[r][c].
    void toMatrix(double m[3][3]) const noexcept ORVANE_NONBLOCKING
    {
        m[0][0] = 1.0 - 2.0 * (y * y + z * z);
        m[0][1] = 2.0 * (x * y - w * z);
        m[0][2] = 2.0 * (x * z + w * y);
        m[1][0] = 2.0 * (x * y + w * z);
        m[1][1] = 1.0 - 2.0 * (x * x + z * z);
        m[1][2] = 2.0 * (y * z - w * x);
        m[2][0] = 2.0 * (x * z - w * y);
        m[2][1] = 2.0 * (y * z + w * x);
        m[2][2] = 1.0 - 2.0 * (x * x + y * y);
    }

    // The three angles of fromYawPitchRoll back (degrees); at a pitch of
    // +-90 degrees, where yaw and roll turn about the same axis, all of the
    // turn is given as yaw.
    void toYawPitchRoll(double& yawDegrees, double& pitchDegrees, double& rollDegrees) const noexcept
        ORVANE_NONBLOCKING
    {
        double m[3][3];
        toMatrix(m);
        // The face's direction is the matrix's second column, the top of
        // the head its third.
        const double sinPitch = std::clamp(m[2][1], -1.0, 1.0);
        pitchDegrees = std::asin(sinPitch) * degreesPerRadian;
        if (std::abs(sinPitch) < 0.9999999)
        {
            yawDegrees = std::atan2(m[0][1], m[1][1]) * degreesPerRadian;
            rollDegrees = std::atan2(-m[2][0], m[2][2]) * degreesPerRadian;
        }
        else
        {
            yawDegrees = std::atan2(-m[1][0], m[0][0]) * degreesPerRadian;
            rollDegrees = 0.0;
        }
    }
};

} // namespace orvane
