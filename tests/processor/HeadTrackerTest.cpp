/*
 * Feeds OSC packets to a head tracker and checks the orientation that comes out, mostly without a
 * network: the fixture configures port 0 and send() calls handlePacket directly, so the result can
 * be read straight afterwards. Trackers count yaw to the left and pitch downwards as positive and
 * the engine counts them the other way, so expected values change those two signs and keep roll's.
 * Angles, flips and the recentred reference carry over between packets, so the order of sends,
 * configure and recentre matters within a test. Later tests use a real socket, then a whole
 * processor with its saved state, and finally parse stored settings.
 */
#include "ProcessorFixture.h"

#include "HeadTracker.h"
#include "TrackerState.h"

#include "../support/OscPackets.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

// The head tracker: the trackers' OSC dialects and their axes, flips and
// recentring, packets it must refuse, the socket it listens on, and its
// settings in the project. (A namespace of their own: the test files are
// compiled together.)

namespace headtrackertest
{
using namespace osc;

namespace
{
// The tracker's frame (x ahead, y left, z up) and its quaternions, as a
// tracker computes them: a turn of `degrees` about a unit axis.
std::array<double, 4> trackerTurn(double ax, double ay, double az, double degrees)
{
    // A quaternion holds half the angle: 90 degrees about z gives w = cos 45 = 0.7071 and z = sin
    // 45 = 0.7071. The axis must have length 1, or the result is no unit quaternion.
    const double half = 0.5 * degrees * 3.14159265358979323846 / 180.0;
    return { std::cos(half), ax * std::sin(half), ay * std::sin(half), az * std::sin(half) };
}

// Hamilton product with w first. The order matters: a * b turns by a, then by b about the axes a
// has already turned.
std::array<double, 4> product(const std::array<double, 4>& a, const std::array<double, 4>& b)
{
    return { a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3],
             a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2],
             a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1],
             a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0] };
}

// The arguments go out as w, x, y, z, the order the arrays here use.
Bytes quaternion(const std::string& address, const std::array<double, 4>& q)
{
    return message(address, { f32(q[0]), f32(q[1]), f32(q[2]), f32(q[3]) });
}

// Where the face points in the engine's frame (x right, y ahead, z up).
std::array<double, 3> face(const orvane::HeadOrientation& o)
{
    // The matrix is indexed row first, so column 1 is where the y axis, straight ahead at rest,
    // ends up after the turn.
    double m[3][3];
    o.toMatrix(m);
    return { m[0][1], m[1][1], m[2][1] };
}

bool isFiniteUnit(const orvane::HeadOrientation& o)
{
    // The packets carry 32-bit floats, whose rounding alone exceeds 1e-9, so this passes only if
    // the orientation is normalised in double precision. A NaN or infinite component fails it too.
    const double length = std::sqrt(o.w * o.w + o.x * o.x + o.y * o.y + o.z * o.z);
    return std::isfinite(length) && std::abs(length - 1.0) < 1e-9;
}

// A UDP port nothing on this machine holds now.
int freePort()
{
    // Binding to port 0 lets the system choose a free port. The probe closes when it goes out of
    // scope, after the number has been read, so the caller can bind that port itself.
    juce::DatagramSocket probe(false);
    probe.bindToPort(0, "127.0.0.1");
    return probe.getBoundPort();
}
} // namespace

// A tracker that reads packets handed to it. Port 0 is out of range, so it
// binds no socket: nothing from the network reaches these tests.
class TrackerTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so a tracker's state never leaks from one
    // test into the next, only between the steps of one test.
    orvane::HeadTracker tracker;

    void SetUp() override { tracker.configure(withoutSocket()); }

    // Starting point for tests that change a flip or the on/off switch. Enabled must be true,
    // because a tracker that is off ignores even packets handed to it directly.
    static orvane::TrackerSettings withoutSocket()
    {
        orvane::TrackerSettings s;
        s.enabled = true;
        s.port = 0;
        return s;
    }

    void send(const Bytes& packet) { tracker.handlePacket(packet.data(), packet.size()); }

    // Yaw, pitch and roll in degrees with the editor's signs, after flips and recentring have been
    // applied.
    std::array<double, 3> applied()
    {
        const auto a = tracker.activity();
        return { a.yaw, a.pitch, a.roll };
    }
};

namespace
{
// Compares the single angle between two orientations instead of yaw, pitch and roll one by one, so
// -180 and 180 degrees of yaw count as the same direction. The 0.01 degree margin leaves room for
// 32-bit arguments.
void expectNear(const orvane::HeadOrientation& a, const orvane::HeadOrientation& b, const std::string& what)
{
    EXPECT_LT(a.degreesTo(b), 0.01) << what;
}
} // namespace

TEST_F(TrackerTest, EveryDialectTurnsTheHeadTheWayItsAxesSay)
{
    // Confirms what the fixture relies on: port 0 is reported as unavailable, yet the tracker is
    // on and the packets below are still read.
    EXPECT_EQ(tracker.listening(), orvane::HeadTracker::Listening::portUnavailable);
    using O = orvane::HeadOrientation;
    struct Case
    {
        const char* what;
        // Sent in this order; only the orientation after the last one is compared.
        std::vector<Bytes> packets;
        O expected; // in the engine's terms
    };
    // The expected w and z for the quaternion (2, 0, 0, 2): its length is the root of 8, about
    // 2.828, and 2 / 2.828 = 0.7071, a turn of 90 degrees to the left.
    const double rootHalf = std::sqrt(0.5);
    // Yaw 30, then pitch 20 about the turned y axis, then roll 10 about the twice turned x axis.
    // Multiplying in another order would describe a different pose, so this case pins down the
    // order in which the angles apply.
    const auto q = product(product(trackerTurn(0, 0, 1, 30), trackerTurn(0, 1, 0, 20)), trackerTurn(1, 0, 0, 10));
    // Rows with several packets show what is remembered: ypr 10, 20, 30 followed by yaw 40 and
    // roll -5 leaves 40, 20, -5, which is -40, -20, -5 for the engine. In the bundle row the last
    // message wins, and it sits eight bundles deep: two written out and six from nested().
    const std::vector<Case> cases {
        { "yaw 90 faces left", { ypr(90, 0, 0) }, O::fromYawPitchRoll(-90, 0, 0) },
        { "yaw -45 in int32 faces right", { message("/ypr", { i32(-45), i32(0), i32(0) }) }, O::fromYawPitchRoll(45, 0, 0) },
        { "pitch 30 tips down", { message("/SceneRotator/ypr", { f32(0), f32(30), f32(0) }) },
          O::fromYawPitchRoll(0, -30, 0) },
        { "roll 30 lowers the right ear", { ypr(0, 0, 30) }, O::fromYawPitchRoll(0, 0, 30) },
        { "a quaternion about z by 90 is yaw 90", { quaternion("/quaternion", trackerTurn(0, 0, 1, 90)) },
          O::fromYawPitchRoll(-90, 0, 0) },
        { "a quaternion about y (left) is pitch down",
          { quaternion("/SceneRotator/quaternions", trackerTurn(0, 1, 0, 30)) }, O::fromYawPitchRoll(0, -30, 0) },
        { "a quaternion about x (ahead) is roll", { quaternion("/quaternion", trackerTurn(1, 0, 0, 30)) },
          O::fromYawPitchRoll(0, 0, 30) },
        { "angles apply yaw, pitch, roll about the turned head", { quaternion("/quaternion", q) },
          O::fromYawPitchRoll(-30, -20, 10) },
        { "a quaternion not of unit length is normalised", { message("/quaternion", { f32(2), f32(0), f32(0), f32(2) }) },
          O { rootHalf, 0, 0, rootHalf } },
        { "single angles keep the others as last received",
          { ypr(10, 20, 30), message("/SceneRotator/yaw", { f32(40) }), message("/SceneRotator/roll", { i32(-5) }) },
          O::fromYawPitchRoll(-40, -20, -5) },
        { "a single angle completes a quaternion's angles",
          { quaternion("/quaternion", trackerTurn(0, 0, 1, 50)), message("/SceneRotator/pitch", { f32(15) }) },
          O::fromYawPitchRoll(-50, -15, 0) },
        { "messages in a bundle, nested", { bundle({ ypr(5, 0, 0), bundle({ ypr(0, 0, 0), nested(ypr(60, 0, 0), 6) }) }) },
          O::fromYawPitchRoll(-60, 0, 0) },
        { "extra arguments are ignored", { message("/ypr", { f32(25), f32(0), f32(0), str("\xc3\xa9t\xc3\xa9") }) },
          O::fromYawPitchRoll(-25, 0, 0) },
    };
    for (const auto& c : cases)
    {
        // Back to straight ahead first, so that a packet the tracker failed to read shows up as
        // the head at rest and not as the previous row's turn.
        send(ypr(0, 0, 0));
        for (const auto& p : c.packets)
            send(p);
        expectNear(tracker.orientation(), c.expected, c.what);
        EXPECT_TRUE(isFiniteUnit(tracker.orientation())) << c.what;
    }

    // The engine's own angles, as the editor shows them.
    send(ypr(90, 0, 0));
    // Checks the direction itself as well as the angles. The comparisons above build their
    // expected values with fromYawPitchRoll, so a sign error shared with the tracker would pass
    // them unnoticed.
    const auto f = face(tracker.orientation());
    EXPECT_NEAR(f[0], -1.0, 1e-6) << "the face points to the left";
    EXPECT_NEAR(applied()[0], -90.0, 1e-4) << "yaw is negative to the left in the editor's terms";
    send(ypr(0, 30, 0));
    // The height of a face tipped 30 degrees down is -sin 30 = -0.5.
    EXPECT_NEAR(face(tracker.orientation())[2], -0.5, 1e-6) << "the face tips down";
    EXPECT_NEAR(applied()[1], -30.0, 1e-4);
}

TEST_F(TrackerTest, OutOfRangeAnglesAreWrappedAndClamped)
{
    struct Case
    {
        double yaw, pitch, roll;
        std::array<double, 3> expected; // the editor's terms
    };
    // Yaw and roll wrap into one turn, while pitch stops at straight up or down. Yaw 540 becomes
    // -540 for the engine and, one turn added, -180; yaw -190 becomes 190 and then -170; roll 200
    // becomes -160. Pitch 120 stops at 90 down, and -1e30 at 90 up.
    for (const auto& c : std::vector<Case> { { 540, 0, 0, { -180, 0, 0 } },
                                             { -190, 0, 0, { -170, 0, 0 } },
                                             { 0, 120, 0, { 0, -90, 0 } },
                                             { 0, -1e30, 0, { 0, 90, 0 } },
                                             { 0, 0, 200, { 0, 0, -160 } } })
    {
        send(ypr(c.yaw, c.pitch, c.roll));
        const auto expected = orvane::HeadOrientation::fromYawPitchRoll(c.expected[0], c.expected[1], c.expected[2]);
        expectNear(tracker.orientation(), expected,
                   "ypr " + std::to_string(c.yaw) + " " + std::to_string(c.pitch) + " " + std::to_string(c.roll));
    }
}

TEST_F(TrackerTest, PacketsThatAreNoOrientationChangeNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Two bytes short, so the last float is cut in half and the packet is no longer a multiple of
    // four bytes long.
    auto truncated = ypr(10, 0, 0);
    truncated.resize(truncated.size() - 2);
    // A bundle opens with eight bytes of "#bundle" and its null, then an eight-byte time tag. The
    // first element's big-endian size fills bytes 16 to 19, so byte 19 is its lowest byte.
    Bytes badBundleSize = bundle({ ypr(10, 0, 0) });
    badBundleSize[19] = 200; // the element claims more bytes than follow
    // A bundle whose element's size is negative, and a message whose blob
    // claims nearly 2 GiB.
    Bytes negativeElement = bundle({});
    // Read as a signed 32-bit size, this is -1.
    appendBigEndian(negativeElement, 0xffffffffu);
    Bytes hugeBlob = message("/ypr", { f32(10), f32(0), f32(0) });
    // The address fills bytes 0 to 7 and ",fff" bytes 8 to 11. Byte 12 was padding, and the zeros
    // after it still end the tag string.
    hugeBlob[12] = 'b'; // the type tags read ",fffb"
    // 2147483646 still fits a signed 32-bit integer, but rounding it up to a multiple of four, as
    // OSC pads blobs, gives 2147483648, which does not.
    appendBigEndian(hugeBlob, 0x7ffffffeu);
    // The same bytes on every run. They start with 11, which is neither the '/' of an address nor
    // the '#' of a bundle.
    Bytes noise;
    for (int i = 0; i < 64; ++i)
        noise.push_back((std::uint8_t) (i * 37 + 11));
    struct Case
    {
        const char* what;
        Bytes packet;
    };
    // Where a row carries readable numbers they ask for a yaw of 10, far from the -20 the head
    // holds, so a packet accepted by mistake moves it visibly.
    const std::vector<Case> cases {
        { "empty", {} },
        { "three bytes", { '/', 'y', 'p' } },
        { "not OSC", noise },
        { "an address of malformed UTF-8", { '/', 'n', 0xaf, 0x19, 0, 0, 0, 0, 0, 0, 'S', 'e', 'a', 0xb0 } },
        { "a string argument of malformed UTF-8", message("/ypr", { f32(10), f32(0), f32(0), str("\xc3(") }) },
        { "truncated", truncated },
        { "a bundle element longer than the packet", badBundleSize },
        { "a bundle element of negative size", negativeElement },
        { "a blob longer than the packet", hugeBlob },
        { "another address", message("/xyz", { f32(10), f32(0), f32(0) }) },
        { "an address pattern", message("/yp?", { f32(10), f32(0), f32(0) }) },
        { "strings", message("/ypr", { str("10"), str("0"), str("0") }) },
        { "too few arguments", message("/ypr", { f32(10), f32(0) }) },
        { "no argument", message("/SceneRotator/yaw", {}) },
        { "NaN", ypr(nan, 0, 0) },
        { "infinite pitch", ypr(0, inf, 0) },
        { "infinite single angle", message("/SceneRotator/roll", { f32(-inf) }) },
        { "NaN in a quaternion", message("/quaternion", { f32(1), f32(nan), f32(0), f32(0) }) },
        { "an infinite quaternion", message("/quaternion", { f32(inf), f32(0), f32(0), f32(0) }) },
        { "a zero quaternion", message("/quaternion", { f32(0), f32(0), f32(0), f32(0) }) },
        { "a quaternion shorter than 1e-6", message("/quaternion", { f32(1e-7), f32(0), f32(0), f32(0) }) },
        { "nine bundles deep", nested(ypr(10, 0, 0), 9) },
        // The parser refuses bundles more than sixteen deep; without that a
        // packet like this one kept the receiver's thread for seconds.
        { "3 000 bundles deep, beside a message", bundle({ ypr(10, 0, 0), nested(ypr(10, 0, 0), 3000) }) },
    };
    // Away from rest on all three axes, so a refused packet that reset the head would be noticed
    // as well as one that turned it.
    send(ypr(-20, 10, 5));
    const auto before = tracker.orientation();
    for (const auto& c : cases)
    {
        send(c.packet);
        const auto now = tracker.orientation();
        EXPECT_TRUE(isFiniteUnit(now)) << c.what;
        EXPECT_LT(now.degreesTo(before), 1e-9) << c.what;
    }
    // The counterpart to the nine-deep row, fixing the limit at eight. It also shows that the
    // tracker still reads good packets after all the refused ones: yaw goes from -20 to 10.
    send(nested(ypr(10, 0, 0), 8));
    EXPECT_GT(tracker.orientation().degreesTo(before), 1.0) << "eight bundles deep is read";
}

TEST_F(TrackerTest, FlipsNegateTheirAxisAndRecentreMakesThePresentStraightAhead)
{
    using O = orvane::HeadOrientation;
    struct Case
    {
        bool yaw, pitch, roll;
        O expected;
    };
    // Without flips, ypr 30, 20, 10 gives -30, -20, 10; each row reverses the sign of just the
    // axes it flips.
    for (const auto& c : std::vector<Case> { { true, false, false, O::fromYawPitchRoll(30, -20, 10) },
                                             { false, true, false, O::fromYawPitchRoll(-30, 20, 10) },
                                             { false, false, true, O::fromYawPitchRoll(-30, -20, -10) },
                                             { true, true, true, O::fromYawPitchRoll(30, 20, -10) } })
    {
        auto s = withoutSocket();
        s.flipYaw = c.yaw;
        s.flipPitch = c.pitch;
        s.flipRoll = c.roll;
        tracker.configure(s);
        send(ypr(30, 20, 10));
        expectNear(tracker.orientation(), c.expected, "flips " + std::to_string(c.yaw) + std::to_string(c.pitch) + std::to_string(c.roll));
    }
    // A flip changed while the head is turned applies at once.
    tracker.configure(withoutSocket());
    // No packet is sent in between, so the tracker must work this out again from the angles it
    // last received.
    expectNear(tracker.orientation(), O::fromYawPitchRoll(-30, -20, 10), "flips off");

    send(ypr(30, 20, 0));
    // The present turn R becomes the reference, and from now on the orientation is the inverse of
    // R times the tracked turn.
    tracker.recentre();
    expectNear(tracker.orientation(), O {}, "recentred");
    // Roll is the last factor of the turn, so R cancels completely and a plain roll of 15 remains.
    send(ypr(30, 20, 15));
    expectNear(tracker.orientation(), O::fromYawPitchRoll(0, 0, 15), "roll after the recentred turn");
    send(ypr(30, 0, 0));
    // With the yaw equal to the reference's, the yaws cancel and the inverse of the reference's
    // pitch remains: the head looks 20 degrees above the new straight ahead.
    const auto reference = O::fromYawPitchRoll(-30, -20, 0);
    expectNear(tracker.orientation(), reference.inverse() * O::fromYawPitchRoll(-30, 0, 0),
               "turned relative to the reference");

    // A flip changed after a recentre keeps straight ahead where it was, and
    // turns the head's moves from there the other way.
    send(ypr(30, 0, 0));
    tracker.recentre();
    auto flipped = withoutSocket();
    flipped.flipYaw = true;
    tracker.configure(flipped);
    // The reference has to be flipped along with the head. If it stayed at -30 while the head's
    // yaw became 30, the head would jump 60 degrees to the side.
    expectNear(tracker.orientation(), O {}, "still straight ahead with the yaw flipped");
    send(ypr(50, 0, 0));
    EXPECT_NEAR(applied()[0], 20.0, 0.01) << "20 degrees to the left, flipped to the right";
    tracker.configure(withoutSocket());

    // Off is the head at rest, and forgets what came before.
    auto off = withoutSocket();
    off.enabled = false;
    tracker.configure(off);
    EXPECT_TRUE(tracker.orientation().isRest());
    send(ypr(45, 0, 0));
    EXPECT_TRUE(tracker.orientation().isRest()) << "nothing is read while off";
    EXPECT_EQ(tracker.listening(), orvane::HeadTracker::Listening::off);
    // Switched on again, the tracker shows neither the turn from before it went off nor the 45
    // degrees sent while it was off.
    tracker.configure(withoutSocket());
    EXPECT_TRUE(tracker.orientation().isRest());
}

TEST_F(TrackerTest, ListensOnLoopbackAloneUnlessToldAndRefusesATakenPort)
{
    const int port = freePort();
    // The tracker takes ports from 1024 up, and a failed probe returns -1, so this stops the test
    // before a misleading failure further down.
    ASSERT_GT(port, 1023);
    orvane::TrackerSettings s;
    s.enabled = true;
    s.port = port;
    tracker.configure(s);
    ASSERT_EQ(tracker.listening(), orvane::HeadTracker::Listening::listening);
    EXPECT_EQ(tracker.boundPortForTest(), port);
    EXPECT_EQ(tracker.boundAddressForTest(), "127.0.0.1");

    // A tracker on this machine reaches it: a few packets, a bounded wait.
    juce::DatagramSocket sender(false);
    const auto packet = ypr(90, 0, 0);
    tracker.activity();
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 3000.0;
    int sent = 0;
    // Packets arrive on another thread and UDP may drop some, so this resends until the head
    // moves. A hundred sends 10 ms apart end the wait after about a second, and the deadline
    // covers a slow machine.
    while (tracker.orientation().isRest() && juce::Time::getMillisecondCounterHiRes() < deadline && sent < 100)
    {
        sender.write("127.0.0.1", port, packet.data(), (int) packet.size());
        ++sent;
        juce::Thread::sleep(10);
    }
    expectNear(tracker.orientation(), orvane::HeadOrientation::fromYawPitchRoll(-90, 0, 0), "over the socket");
    // Twenty packets at least 15 ms apart come to at most about 67 a second. The bounds of 5 and
    // 200 below are wide, so that a busy machine does not fail the test.
    for (int i = 0; i < 20; ++i)
    {
        sender.write("127.0.0.1", port, packet.data(), (int) packet.size());
        juce::Thread::sleep(15);
    }
    const auto a = tracker.activity();
    EXPECT_TRUE(a.receiving);
    EXPECT_GT(a.messagesPerSecond, 5.0);
    EXPECT_LT(a.messagesPerSecond, 200.0);

    // Another tracker instance (or any program) on the same port is refused.
    orvane::HeadTracker second;
    second.configure(s);
    EXPECT_EQ(second.listening(), orvane::HeadTracker::Listening::portUnavailable);
    EXPECT_EQ(second.boundPortForTest(), -1);

    // Every interface, when asked; and the freed port is taken on a retry of
    // the same settings.
    s.network = true;
    // The port stays the same and only the interface changes, so the tracker's own earlier socket
    // must not make the port look taken.
    tracker.configure(s);
    EXPECT_EQ(tracker.listening(), orvane::HeadTracker::Listening::listening);
    EXPECT_EQ(tracker.boundAddressForTest(), "0.0.0.0");
    s.enabled = false;
    tracker.configure(s);
    EXPECT_EQ(tracker.boundPortForTest(), -1);
    s.enabled = true;
    s.network = false;
    // These settings equal the ones refused above, so configure must try to bind again even when
    // nothing in them has changed.
    second.configure(s);
    EXPECT_EQ(second.listening(), orvane::HeadTracker::Listening::listening);

    // Below the lowest port allowed, one past the highest, and negative. The tracker is on but has
    // no socket, which is reported differently from being off.
    for (int outOfRange : { 80, 65536, -1 })
    {
        s.port = outOfRange;
        tracker.configure(s);
        EXPECT_EQ(tracker.listening(), orvane::HeadTracker::Listening::portUnavailable) << outOfRange;
    }
}

using HeadTrackerProcessorTest = ProcessorTest;

TEST_F(HeadTrackerProcessorTest, TheTrackedHeadTurnsTheHeadphonesEchoes)
{
    const auto still = earsOfALeftTap(44100.0);
    // Left must carry more than four times the right ear's energy, about 6 dB, so that the near
    // balance expected after the turn is a clear change.
    ASSERT_GT(still.left, 4.0 * still.right) << "a tap on the left, head straight ahead";

    // The head turned 90 degrees to the left faces the tap.
    auto s = processor.headTracker().settings();
    s.enabled = true;
    s.port = 0; // no socket: the packet is handed over
    processor.headTracker().configure(s);
    const auto packet = ypr(90, 0, 0);
    processor.headTracker().handlePacket(packet.data(), packet.size());
    const auto turned = earsOfALeftTap(44100.0);
    // Within 3 dB means neither ear has more than about twice the other's energy. The absolute
    // value lets either ear be the louder one.
    EXPECT_LT(std::abs(10.0 * std::log10(turned.left / turned.right)), 3.0) << "ahead of the turned head";
}

TEST_F(HeadTrackerProcessorTest, SettingsAreKeptWithTheProjectButNotInPresetsOrCompare)
{
    // Every field set here differs from its default, and yaw is left unflipped, so a flip stored
    // under the wrong name would show.
    orvane::TrackerSettings s;
    s.enabled = true;
    s.port = freePort();
    s.flipPitch = true;
    s.flipRoll = true;
    processor.headTracker().configure(s);
    processor.applyFactoryPreset(1);
    processor.compareSlots.selectSlot(processor.parameters, 1);
    EXPECT_EQ(processor.headTracker().settings(), s) << "presets and A/B leave the tracker";

    const auto saved = save();
    const auto xml = juce::AudioProcessor::getXmlFromBinary(saved.getData(), (int) saved.getSize());
    ASSERT_NE(xml, nullptr);
    // Counted, not just looked up, so a second element written by mistake would also fail.
    int trackerElements = 0;
    for (auto* child : xml->getChildIterator())
        trackerElements += child->hasTagName("HEADTRACKER") ? 1 : 0;
    EXPECT_EQ(trackerElements, 1);
    if (auto* ab = xml->getChildByName("AB"))
    {
        EXPECT_FALSE(ab->toString().contains("port")) << "nothing of the tracker in the compare slots";
    }

    // Reopening in another instance applies the settings; this one lets the
    // port go first.
    processor.headTracker().configure({});
    ZellwinOrvaneTavrineProcessor reopened;
    reopened.setStateInformation(saved.getData(), (int) saved.getSize());
    EXPECT_EQ(reopened.headTracker().settings(), s);
    EXPECT_EQ(reopened.headTracker().listening(), orvane::HeadTracker::Listening::listening);

    // A state saved before tracking (no element) opens with it off, even in
    // an instance where it was on.
    auto older = juce::AudioProcessor::getXmlFromBinary(saved.getData(), (int) saved.getSize());
    // Passing true deletes the detached element; otherwise the caller would have to.
    older->removeChildElement(older->getChildByName("HEADTRACKER"), true);
    juce::MemoryBlock olderState;
    juce::AudioProcessor::copyXmlToBinary(*older, olderState);
    reopened.setStateInformation(olderState.getData(), (int) olderState.getSize());
    EXPECT_EQ(reopened.headTracker().settings(), orvane::TrackerSettings {});
    EXPECT_EQ(reopened.headTracker().listening(), orvane::HeadTracker::Listening::off);
}

TEST(TrackerStateTest, DamagedElementsReadAsDefaultsAndPortsClamp)
{
    // Goes through XML as a saved project does, so the attributes reach fromTree as text and have
    // to be parsed there.
    const auto parsed = [](const char* text) {
        return trackerstate::fromTree(juce::ValueTree::fromXml(text));
    };
    const orvane::TrackerSettings defaults;
    struct Case
    {
        const char* xml;
        bool enabled;
        int port;
        bool network;
    };
    // Only "1" switches something on; "yes" and "2" do not. A whole number outside the range moves
    // to the nearest end, 80 to 1024 and 70000 to 65535, while text, a fraction or a number with
    // too many digits gives the default port. An element with another name is ignored altogether,
    // even with valid attributes.
    for (const auto& c : std::vector<Case> {
             { R"(<HEADTRACKER enabled="1" port="9100" network="1" flipYaw="0" flipPitch="0" flipRoll="0"/>)", true, 9100, true },
             { R"(<HEADTRACKER enabled="yes" port="abc" network="2"/>)", false, defaults.port, false },
             { R"(<HEADTRACKER enabled="1" port="80"/>)", true, 1024, false },
             { R"(<HEADTRACKER enabled="1" port="70000"/>)", true, 65535, false },
             { R"(<HEADTRACKER enabled="1" port="99999999999999999999"/>)", true, defaults.port, false },
             { R"(<HEADTRACKER enabled="1" port="9100.5"/>)", true, defaults.port, false },
             { R"(<OTHER enabled="1" port="9100"/>)", false, defaults.port, false },
             { R"(<HEADTRACKER/>)", false, defaults.port, false } })
    {
        const auto s = parsed(c.xml);
        EXPECT_EQ(s.enabled, c.enabled) << c.xml;
        EXPECT_EQ(s.port, c.port) << c.xml;
        EXPECT_EQ(s.network, c.network) << c.xml;
        EXPECT_FALSE(s.flipYaw || s.flipPitch || s.flipRoll) << c.xml;
    }
}

} // namespace headtrackertest
