// A listener's head turning among the echoes on headphones: a turned head
// hears each echo where the room puts it, whatever the mode; the turn glides
// without clicks; at rest, and on every other output, nothing changes.

#include "EngineTestHelpers.h"
#include "../support/ThirdOctaves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using namespace orvane;
using namespace orvane::testing;

namespace
{
constexpr double rate = 48000.0;
constexpr int echoSample = 480; // 10 ms
constexpr int settle = 4800;    // the impulse comes after 100 ms, the head long arrived

EngineSettings oneTap(double azimuth, double elevation = 0.0)
{
    auto s = spatialSettings(1);
    s.taps[0] = plainTap(10.0, azimuth, elevation);
    s.headphones = true;
    return s;
}

// The echo of an impulse at `settle`, with the head held at `head` from the
// start, in blocks of 256.
AudioBuffer impulseThrough(const EngineSettings& s, const HeadOrientation& head, LayoutKind kind = stereo)
{
    DelayEngine engine;
    prepareWith(engine, rate, kind, s);
    AudioBuffer buffer(channelCount(kind), settle + 2048);
    for (int c = 0; c < buffer.numChannels(); ++c)
        buffer[c][settle] = 1.0f;
    for (int start = 0; start < buffer.numSamples(); start += 256)
    {
        engine.setHeadOrientation(head);
        auto p = buffer.at(start);
        engine.process(p.data(), buffer.numChannels(), std::min(256, buffer.numSamples() - start));
    }
    return buffer;
}

// The largest difference between two renders over every channel, relative
// to the larger one's peak.
double relativeDifference(const AudioBuffer& a, const AudioBuffer& b)
{
    double peak = 0.0, worst = 0.0;
    for (int c = 0; c < a.numChannels(); ++c)
        for (int i = 0; i < a.numSamples(); ++i)
        {
            const std::size_t k = static_cast<std::size_t>(i);
            peak = std::max({ peak, std::abs(static_cast<double>(a[c][k])), std::abs(static_cast<double>(b[c][k])) });
            worst = std::max(worst, std::abs(static_cast<double>(a[c][k]) - b[c][k]));
        }
    return peak > 0.0 ? worst / peak : 0.0;
}

// How many samples the right ear's echo leads the left's (negative: lags).
int rightEarLead(const AudioBuffer& out)
{
    int bestLag = 0;
    double best = -1.0;
    for (int lag = -60; lag <= 60; ++lag)
    {
        double sum = 0.0;
        for (int i = settle + echoSample - 8; i < settle + echoSample + 300; ++i)
            sum += static_cast<double>(out[1][static_cast<std::size_t>(i)]) * out[0][static_cast<std::size_t>(i + lag)];
        if (sum > best)
        {
            best = sum;
            bestLag = lag;
        }
    }
    return bestLag;
}

std::vector<double> echoPowerSpectrum(const std::vector<float>& ear, int size)
{
    std::vector<double> power(static_cast<std::size_t>(size / 2));
    for (int k = 1; k < size / 2; ++k)
    {
        std::complex<double> sum;
        for (int i = 0; i < size; ++i)
            sum += static_cast<double>(ear[static_cast<std::size_t>(settle + echoSample - 32 + i)])
                   * std::polar(1.0, -2.0 * M_PI * k * i / size);
        power[static_cast<std::size_t>(k)] = std::norm(sum);
    }
    return power;
}

} // namespace

TEST(EngineHeadTurn, ATurnedHeadHearsEachEchoWhereTheRoomPutsIt)
{
    struct Case
    {
        const char* what;
        double tapAzimuth, tapElevation;
        double yaw, pitch, roll;
        double heardAzimuth, heardElevation; // the same echo to a head at rest
    };
    const Case cases[] {
        { "turned left, a tap ahead is on the right", 0.0, 0.0, -90.0, 0.0, 0.0, 90.0, 0.0 },
        { "turned right towards a tap on the right", 90.0, 0.0, 90.0, 0.0, 0.0, 0.0, 0.0 },
        { "turned right 135, a tap behind is ahead right", 180.0, 0.0, 135.0, 0.0, 0.0, 45.0, 0.0 },
        { "raised towards a tap 45 up", 0.0, 45.0, 0.0, 45.0, 0.0, 0.0, 0.0 },
        { "tilted to the right shoulder, the zenith is on the left", 0.0, 90.0, 0.0, 0.0, 90.0, -90.0, 0.0 },
        { "turned and raised towards a tap up on the right", 90.0, 30.0, 90.0, 30.0, 0.0, 0.0, 0.0 },
    };
    for (const auto& c : cases)
    {
        const auto turned = impulseThrough(oneTap(c.tapAzimuth, c.tapElevation),
                                           HeadOrientation::fromYawPitchRoll(c.yaw, c.pitch, c.roll));
        const auto atRest = impulseThrough(oneTap(c.heardAzimuth, c.heardElevation), {});
        EXPECT_LT(relativeDifference(turned, atRest), 2e-3) << c.what;
    }
}

TEST(EngineHeadTurn, AHeadTurnedLeftHearsATapAheadFromTheRightAsAnEchoBesideIt)
{
    const int turnedLead = rightEarLead(impulseThrough(oneTap(0.0), HeadOrientation::fromYawPitchRoll(-90.0, 0.0, 0.0)));
    const int besideLead = rightEarLead(impulseThrough(oneTap(90.0), {}));
    EXPECT_GT(besideLead, 20) << "a head's width at 48 kHz";
    EXPECT_NEAR(turnedLead, besideLead, 0.1 * besideLead);

    // Raised by 45 degrees, a tap 45 degrees up sounds as one straight ahead,
    // band by band at each ear.
    const auto raised = impulseThrough(oneTap(0.0, 45.0), HeadOrientation::fromYawPitchRoll(0.0, 45.0, 0.0));
    const auto ahead = impulseThrough(oneTap(0.0), {});
    constexpr int size = 1024;
    for (int ear = 0; ear < 2; ++ear)
    {
        const auto a = echoPowerSpectrum(raised[ear], size);
        const auto b = echoPowerSpectrum(ahead[ear], size);
        for (int band = -5; band <= 11; ++band)
        {
            const double centre = listening::thirdOctaveCentre(band);
            EXPECT_NEAR(listening::thirdOctaveDb(a, size, rate, centre, 100.0),
                        listening::thirdOctaveDb(b, size, rate, centre, 100.0), 1.0)
                << "ear " << ear << " at " << centre << " Hz";
        }
    }
}

TEST(EngineHeadTurn, ChannelVoicesStayOnTheirVirtualSpeakersInTheRoom)
{
    // Turned 60 degrees to the left, the front left speaker at -30 is heard
    // at +30, where the front right one stands for a head at rest.
    auto leftOnly = plainEchoSettings(10.0);
    leftOnly.headphones = true;
    leftOnly.channels[1].active = false;
    auto rightOnly = leftOnly;
    rightOnly.channels[0].active = false;
    rightOnly.channels[1].active = true;
    const auto turned = impulseThrough(leftOnly, HeadOrientation::fromYawPitchRoll(-60.0, 0.0, 0.0));
    EXPECT_LT(relativeDifference(turned, impulseThrough(rightOnly, {})), 2e-3);
    EXPECT_GT(relativeDifference(turned, impulseThrough(leftOnly, {})), 0.1) << "the turn is heard";
}

TEST(EngineHeadTurn, AtRestAndOffHeadphonesNothingChanges)
{
    const auto turn = HeadOrientation::fromYawPitchRoll(70.0, 20.0, -10.0);
    // Off headphones (speakers on a stereo track, 5.1, a 3rd-order field) the
    // head changes no sample, in channels and taps mode alike.
    for (int mode : { 0, 1 })
        for (LayoutKind kind : { stereo, surround51, ambisonicLayout(3) })
        {
            auto s = mode == 0 ? plainEchoSettings(10.0) : oneTap(60.0, 20.0);
            s.headphones = false;
            const auto turned = impulseThrough(s, turn, kind);
            const auto still = impulseThrough(s, {}, kind);
            EXPECT_EQ(turned.data, still.data) << "mode " << mode << " layout " << kind;
        }
    // On headphones, a head turned and brought back to rest renders what a
    // head that never turned renders.
    for (int mode : { 0, 1 })
    {
        auto s = mode == 0 ? plainEchoSettings(10.0) : oneTap(60.0, 20.0);
        s.headphones = true;
        DelayEngine engine;
        prepareWith(engine, rate, stereo, s);
        AudioBuffer buffer(2, 2 * settle + 2048);
        buffer[0][2 * settle] = buffer[1][2 * settle] = 1.0f;
        for (int start = 0; start < buffer.numSamples(); start += 256)
        {
            engine.setHeadOrientation(start < settle ? turn : HeadOrientation {});
            auto p = buffer.at(start);
            engine.process(p.data(), 2, std::min(256, buffer.numSamples() - start));
        }
        AudioBuffer still(2, 2 * settle + 2048);
        still[0][2 * settle] = still[1][2 * settle] = 1.0f;
        DelayEngine reference;
        prepareWith(reference, rate, stereo, s);
        processAll(reference, still, 256);
        EXPECT_LT(relativeDifference(buffer, still), 1e-4) << "mode " << mode;
    }
}

namespace
{
// A 1 kHz tone through one tap ahead on headphones, the head following
// yawAt(seconds) once every 240-sample block (200 orientations a second, a
// fast tracker's rate) after a second of rest; or, with a motion, the tap
// turned by it and the head left at rest.
template <typename Yaw>
AudioBuffer toneWhileTurning(Yaw yawAt, double seconds, int motionType = 0, double motionHz = 0.0)
{
    auto s = oneTap(0.0);
    s.motionType = motionType;
    s.motionSpeed = motionHz;
    DelayEngine engine;
    prepareWith(engine, rate, stereo, s);
    const int rest = static_cast<int>(rate);
    AudioBuffer buffer(2, rest + static_cast<int>(seconds * rate));
    for (int i = 0; i < buffer.numSamples(); ++i)
        buffer[0][static_cast<std::size_t>(i)] = buffer[1][static_cast<std::size_t>(i)] =
            static_cast<float>(0.5 * std::sin(2.0 * M_PI * 1000.0 * i / rate));
    for (int start = 0; start < buffer.numSamples(); start += 240)
    {
        const double t = std::max(0.0, (start - rest) / rate);
        engine.setHeadOrientation(HeadOrientation::fromYawPitchRoll(yawAt(t), 0.0, 0.0));
        auto p = buffer.at(start);
        engine.process(p.data(), 2, std::min(240, buffer.numSamples() - start));
    }
    for (auto& ear : buffer.data)
        ear.erase(ear.begin(), ear.begin() + rest);
    return buffer;
}

// Each ear's level in dB over consecutive 10 ms windows.
std::vector<double> windowLevels(const std::vector<float>& ear)
{
    std::vector<double> levels;
    for (std::size_t from = 0; from + 480 <= ear.size(); from += 480)
    {
        double e = 1e-30;
        for (std::size_t i = from; i < from + 480; ++i)
            e += static_cast<double>(ear[i]) * ear[i];
        levels.push_back(10.0 * std::log10(e / 480.0));
    }
    return levels;
}

double largestLevelStep(const AudioBuffer& out)
{
    double largest = 0.0;
    for (int ear = 0; ear < 2; ++ear)
    {
        const auto levels = windowLevels(out[ear]);
        for (std::size_t w = 1; w < levels.size(); ++w)
            largest = std::max(largest, std::abs(levels[w] - levels[w - 1]));
    }
    return largest;
}

// The roughest 10 ms of either ear: its largest second difference over its
// peak. A steady 1 kHz tone at 48 kHz gives (2 sin(pi / 48))^2, about
// 0.0171, whatever its level; a click or a zip raises it.
double roughest(const AudioBuffer& out)
{
    double worst = 0.0;
    for (int ear = 0; ear < 2; ++ear)
    {
        const auto& x = out[ear];
        for (std::size_t from = 2; from + 480 <= x.size(); from += 480)
        {
            double peak = 0.0, bend = 0.0;
            for (std::size_t i = from; i < from + 480; ++i)
            {
                peak = std::max(peak, std::abs(static_cast<double>(x[i])));
                bend = std::max(bend, std::abs(static_cast<double>(x[i]) - 2.0 * x[i - 1] + x[i - 2]));
            }
            worst = std::max(worst, bend / peak);
        }
    }
    return worst;
}
} // namespace

TEST(EngineHeadTurn, AHeadPathTurnsTheEchoRoundAsMotionDoesWithoutAStep)
{
    // A full turn to the left in 4 s moves the echo round the head to the
    // right, as Rotate CW at 0.25 Hz moves the tap.
    const auto turned = toneWhileTurning([](double t) { return -90.0 * t; }, 4.0);
    const auto moved = toneWhileTurning([](double) { return 0.0; }, 4.0, motionRotateCw, 0.25);
    EXPECT_LT(largestLevelStep(turned), largestLevelStep(moved) + 0.1);
    EXPECT_LT(roughest(turned), 1.1 * roughest(moved));
}

TEST(EngineHeadTurn, FastTurnsAndJumpsGlideWithoutAClick)
{
    const double steadyTone = std::pow(2.0 * std::sin(M_PI / 48.0), 2.0);
    struct Case
    {
        const char* what;
        double (*yawAt)(double);
    };
    const Case cases[] {
        { "a half-turn in a quarter of a second", [](double t) { return 720.0 * std::min(t, 0.25); } },
        { "a half-turn at once (a recentre)", [](double) { return 180.0; } },
        { "a tracker's jitter of 2 degrees", [](double t) { return (static_cast<int>(t * 200.0) % 2) * 2.0; } },
    };
    for (const auto& c : cases)
        EXPECT_LT(roughest(toneWhileTurning(c.yawAt, 0.5)), 1.25 * steadyTone) << c.what;
}
