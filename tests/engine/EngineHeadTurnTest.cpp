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
