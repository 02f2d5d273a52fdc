#pragma once

// The head tracker: listens for a tracker's orientation over OSC (UDP) and
// hands it to the audio thread, which reads it each block without waiting.
// The receiver's own thread decodes the packets; the host is never called
// from it.

#include <juce_osc/juce_osc.h>

#include "HeadOrientation.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace orvane
{

struct TrackerSettings
{
    static constexpr int defaultPort = 9000;
    static constexpr int lowestPort = 1024;
    static constexpr int highestPort = 65535;

    bool enabled = false;
    int port = defaultPort;
    // false: the loopback address (127.0.0.1) only; true: every interface,
    // for a tracker on another device.
    bool network = false;
    bool flipYaw = false, flipPitch = false, flipRoll = false;

    bool operator==(const TrackerSettings& o) const;
    bool operator!=(const TrackerSettings& o) const;
};

class HeadTracker
{
public:
    HeadTracker();
    // Disconnects and joins the receiver's thread.
    ~HeadTracker();

    // Any thread but the audio thread. (Re)binds or closes the socket; cheap
    // when nothing changed.
    void configure(const TrackerSettings& newSettings);
    TrackerSettings settings() const;

    enum class Listening
    {
        off,
        listening,
        // The bind failed: the port is in use, or out of range.
        portUnavailable
    };
    Listening listening() const;

    // The present orientation becomes straight ahead (not saved).
    void recentre();

    struct Activity
    {
        double messagesPerSecond = 0;
        // A message within the last second.
        bool receiving = false;
        // The orientation as applied (after flips and recentre), in degrees:
        // yaw positive to the right, pitch positive up, roll positive to the
        // right shoulder.
        double yaw = 0, pitch = 0, roll = 0;
    };
    // From the message thread (the editor's timer).
    Activity activity();

    // Audio thread: lock-free, wait-free, never allocates. The head at rest
    // while tracking is off.
    HeadOrientation orientation() const noexcept ORVANE_NONBLOCKING;

    // A packet's bytes, decoded as the receiver's thread decodes what
    // arrives.
    void handlePacket(const void* data, size_t size) noexcept;

    // The port the socket is bound to, and the address (empty: every
    // interface), -1 / empty while not listening.
    int boundPortForTest() const;
    juce::String boundAddressForTest() const;

private:
    class Receiver;
    std::unique_ptr<Receiver> receiver;
};

} // namespace orvane
