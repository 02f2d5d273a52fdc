#include "TrackerDialects.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orvane
{
namespace
{
// Float32 and int32 arguments only: a tracker sends numbers, and anything
// else (a string, a blob) means the message is not what its address says.
template <size_t N>
bool readNumbers(const juce::OSCMessage& message, std::array<double, N>& out)
{
    if (message.size() < (int) N)
        return false;
    for (size_t i = 0; i < N; ++i)
    {
        const auto& argument = message[(int) i];
        if (argument.isFloat32())
            out[i] = (double) argument.getFloat32();
        else if (argument.isInt32())
            out[i] = (double) argument.getInt32();
        else
            return false;
        if (! std::isfinite(out[i]))
            return false;
    }
    return true;
}

double wrappedDegrees(double degrees) noexcept
{
    const double wrapped = std::remainder(degrees, 360.0);
    // remainder gives -180 for 180: keep the tracker's own sign there.
    return wrapped <= -180.0 && degrees > 0.0 ? 180.0 : wrapped;
}
} // namespace

TrackerDialects::Kind TrackerDialects::kindOf(const juce::OSCAddressPattern& address)
{
    const auto text = address.toString();
    if (text == "/SceneRotator/ypr" || text == "/ypr")
        return Kind::angles;
    if (text == "/SceneRotator/quaternions" || text == "/quaternion")
        return Kind::quaternion;
    if (text == "/SceneRotator/yaw")
        return Kind::yaw;
    if (text == "/SceneRotator/pitch")
        return Kind::pitch;
    if (text == "/SceneRotator/roll")
        return Kind::roll;
    return Kind::none;
}

bool TrackerDialects::read(const juce::OSCMessage& message, Angles& angles, HeadOrientation& head) const
{
    const Kind kind = kindOf(message.getAddressPattern());
    switch (kind)
    {
        case Kind::angles:
        {
            std::array<double, 3> v {};
            if (! readNumbers(message, v))
                return false;
            angles = bounded({ v[0], v[1], v[2] });
            head = fromTrackerAngles(angles);
            return true;
        }
        case Kind::quaternion:
        {
            std::array<double, 4> q {};
            if (! readNumbers(message, q))
                return false;
            constexpr double shortest = 1e-6;
            if (std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]) < shortest)
                return false;
            head = fromTrackerQuaternion(q[0], q[1], q[2], q[3]);
            // The angles a later single-angle message completes.
            double yaw = 0.0, pitch = 0.0, roll = 0.0;
            head.toYawPitchRoll(yaw, pitch, roll);
            angles = { -yaw, -pitch, roll };
            return true;
        }
        case Kind::yaw:
        case Kind::pitch:
        case Kind::roll:
        {
            std::array<double, 1> v {};
            if (! readNumbers(message, v))
                return false;
            Angles next = angles;
            (kind == Kind::yaw ? next.yaw : kind == Kind::pitch ? next.pitch : next.roll) = v[0];
            angles = bounded(next);
            head = fromTrackerAngles(angles);
            return true;
        }
        case Kind::none:
            break;
    }
    return false;
}

HeadOrientation TrackerDialects::fromTrackerAngles(const Angles& a) noexcept
{
    // The tracker turns left and tips down for positive yaw and pitch; the
    // engine's angles are positive to the right and up.
    return HeadOrientation::fromYawPitchRoll(-a.yaw, -a.pitch, a.roll).normalised();
}

HeadOrientation TrackerDialects::fromTrackerQuaternion(double w, double x, double y, double z) noexcept
{
    // The tracker's (ahead, left, up) axes are the engine's (y, -x, z).
    return HeadOrientation { w, -y, x, z }.normalised();
}

TrackerDialects::Angles TrackerDialects::bounded(const Angles& a) noexcept
{
    return { wrappedDegrees(a.yaw), std::clamp(a.pitch, -90.0, 90.0), wrappedDegrees(a.roll) };
}

} // namespace orvane
