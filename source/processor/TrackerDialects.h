#pragma once

// The OSC messages head trackers send, read into an orientation in the
// engine's frame. Every dialect shares one frame: x ahead, y left, z up,
// right-handed, so a tracker's quaternion and its angles agree. Yaw positive
// turns the face to the left, pitch positive tips it down, roll positive
// lowers the right ear; the angles apply yaw, then pitch, then roll, each
// about the head's axes as the previous left them, and a quaternion
// (w, x, y, z) turns the head from straight ahead to where it points.

#include <juce_osc/juce_osc.h>

#include "HeadOrientation.h"

namespace orvane
{

class TrackerDialects
{
public:
    // The last angles received, in the tracker's terms (degrees), which a
    // message carrying one angle completes.
    struct Angles
    {
        double yaw = 0.0, pitch = 0.0, roll = 0.0;
    };

    // Reads one message. True when it was a head's orientation, which is
    // then in `head` (and its angles in `angles`); false leaves both as they
    // were: another address, arguments missing or of another type, a value
    // not finite, a quaternion without a length.
    bool read(const juce::OSCMessage& message, Angles& angles, HeadOrientation& head) const;

    // The tracker's terms to the engine's.
    static HeadOrientation fromTrackerAngles(const Angles& a) noexcept;
    static HeadOrientation fromTrackerQuaternion(double w, double x, double y, double z) noexcept;

    // Yaw and roll wrapped to +-180 degrees, pitch held within +-90.
    static Angles bounded(const Angles& a) noexcept;

private:
    enum class Kind
    {
        angles,
        quaternion,
        yaw,
        pitch,
        roll,
        none
    };
    static Kind kindOf(const juce::OSCAddressPattern& address);
};

} // namespace orvane
