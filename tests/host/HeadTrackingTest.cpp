// Head tracking through the bundle, as a tracker drives it: OSC packets sent
// to the loopback address in each dialect turn the headphones' rendering,
// so a tap straight ahead of a head turned 90 degrees to the left is heard
// from the right, with the interaural delay of an echo beside a head at
// rest; a flipped yaw turns it the other way. Packets go to 127.0.0.1 only,
// a few per case, each case waiting at most a quarter of a second.
#include "HostFixture.h"
#include "../support/ComponentState.h"
#include "../support/OscPackets.h"

#include <cmath>
#include <thread>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int clickAt = 9600; // after 200 ms: the head has long arrived
constexpr int echoAt = clickAt + 480;

// A port nothing on this machine listens on just now.
int freePort()
{
    juce::DatagramSocket probe;
    probe.bindToPort(0, "127.0.0.1");
    return probe.getBoundPort();
}

// The tracker switched on in the instance's saved state, on the loopback
// address and `port`, as a project that had it on reopens.
void switchTrackerOn(juce::AudioPluginInstance& plugin, int port, bool flipYaw)
{
    juce::MemoryBlock hostForm;
    plugin.getStateInformation(hostForm);
    const auto project = withPluginXmlEdited(hostForm, [&](juce::XmlElement& xml) {
        xml.deleteAllChildElementsWithTagName("HEADTRACKER");
        auto* tracker = xml.createNewChildElement("HEADTRACKER");
        tracker->setAttribute("enabled", 1);
        tracker->setAttribute("port", port);
        tracker->setAttribute("network", 0);
        tracker->setAttribute("flipYaw", flipYaw ? 1 : 0);
        tracker->setAttribute("flipPitch", 0);
        tracker->setAttribute("flipRoll", 0);
    });
    ASSERT_GT(project.getSize(), 0u);
    plugin.setStateInformation(project.getData(), (int) project.getSize());
}

void send(int port, const osc::Bytes& packet)
{
    juce::DatagramSocket socket;
    for (int i = 0; i < 3; ++i)
    {
        socket.write("127.0.0.1", port, packet.data(), (int) packet.size());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Samples the right ear's echo leads the left's by (negative: lags).
int rightEarLead(const juce::AudioBuffer<float>& out)
{
    int bestLag = 0;
    double best = -1.0;
    for (int lag = -60; lag <= 60; ++lag)
    {
        double sum = 0.0;
        for (int i = echoAt - 8; i < echoAt + 300; ++i)
            sum += (double) out.getSample(1, i) * out.getSample(0, i + lag);
        if (sum > best)
        {
            best = sum;
            bestLag = lag;
        }
    }
    return bestLag;
}

juce::AudioBuffer<float> click()
{
    juce::AudioBuffer<float> in(2, clickAt + 2048);
    in.clear();
    in.setSample(0, clickAt, 1.0f);
    in.setSample(1, clickAt, 1.0f);
    return in;
}
} // namespace

TEST_F(HostedPlugin, ATrackerTurnsTheHeadphonesRenderingInEveryDialect)
{
    prepare("stereo", rate, 256);
    setByText(parameter("Mode"), "TAPS");
    setByText(parameter("Output"), "Headphones");
    setByText(parameter("Dry / Wet"), "100");
    setByText(parameter("Air Simulation"), "0");
    onlyTap1On();
    setByText(parameter("Tap1 Time"), "10");
    setByText(parameter("Tap1 Elevation"), "0");
    setByText(parameter("Tap1 Feedback"), "0");
    setByText(parameter("Tap1 Azimuth"), "90");
    const int besideLead = rightEarLead(render(*plugin, click(), 256));
    ASSERT_GT(besideLead, 20) << "an echo beside a head at rest reaches the right ear a head's width early";
    setByText(parameter("Tap1 Azimuth"), "0");
    ASSERT_EQ(rightEarLead(render(*plugin, click(), 256)), 0) << "ahead of a head at rest";

    // Each dialect's turn of 90 degrees to the left (the trackers' yaw counts
    // to the left).
    const float half = std::sqrt(0.5f);
    struct Case
    {
        const char* address;
        std::vector<osc::Arg> values;
    };
    using osc::f32;
    const Case turnsLeft[] {
        { "/ypr", { f32(90), f32(0), f32(0) } },
        { "/SceneRotator/ypr", { f32(90), f32(0), f32(0) } },
        { "/SceneRotator/yaw", { f32(90) } },
        { "/quaternion", { f32(half), f32(0), f32(0), f32(half) } },
        { "/SceneRotator/quaternions", { f32(half), f32(0), f32(0), f32(half) } },
    };
    const int port = freePort();
    for (const bool flipped : { false, true })
    {
        switchTrackerOn(*plugin, port, flipped);
        for (const auto& c : turnsLeft)
        {
            send(port, osc::ypr(0, 0, 0)); // back to rest between cases
            send(port, osc::message(c.address, c.values));
            const int lead = rightEarLead(render(*plugin, click(), 256));
            const int expected = flipped ? -besideLead : besideLead;
            EXPECT_NEAR(lead, expected, 0.1 * besideLead) << c.address << (flipped ? ", yaw flipped" : "");
        }
    }
}
