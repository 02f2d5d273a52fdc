// Feeds arbitrary bytes to the head tracker as packets arriving on its
// socket, through the framework's OSC parser as the receiver's thread reads
// them: nothing may crash, read outside the packet, or hand the audio thread
// an orientation that is not finite and of unit length.
#include "HeadTracker.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{
struct Instance
{
    juce::ScopedJuceInitialiser_GUI juce;
    orvane::HeadTracker tracker;

    Instance() { configure(0); }

    // Tracking on without a socket (port 0 is out of range): only what the
    // fuzzer hands over is read.
    void configure(unsigned flips)
    {
        orvane::TrackerSettings s;
        s.enabled = true;
        s.port = 0;
        s.flipYaw = (flips & 1u) != 0;
        s.flipPitch = (flips & 2u) != 0;
        s.flipRoll = (flips & 4u) != 0;
        tracker.configure(s);
    }
};

Instance& instance()
{
    static auto* shared = new Instance(); // one tracker: packets pile up as in a long session
    return *shared;
}

bool isFiniteUnit(const orvane::HeadOrientation& o)
{
    const double length = std::sqrt(o.w * o.w + o.x * o.x + o.y * o.y + o.z * o.z);
    return std::isfinite(length) && std::abs(length - 1.0) < 1e-6;
}
} // namespace

// libFuzzer's entry point, declared by no header of its own.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto& in = instance();
    // The packet's length picks the flips, and now and then the present
    // orientation becomes straight ahead, so turns compose with a reference.
    in.configure((unsigned) (size % 8));
    in.tracker.handlePacket(data, size);
    if (size % 16 == 15)
        in.tracker.recentre();

    if (! isFiniteUnit(in.tracker.orientation()))
        std::abort();
    const auto a = in.tracker.activity();
    if (! std::isfinite(a.yaw) || ! std::isfinite(a.pitch) || ! std::isfinite(a.roll)
        || ! std::isfinite(a.messagesPerSecond))
        std::abort();
    return 0;
}
