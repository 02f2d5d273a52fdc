// An Ambisonics track through the whole engine: the echoes hear the field
// through its virtual speakers, each tap or particle comes out encoded at its
// own direction (W at the level a mono track gives it), the channel voices
// at their speakers', and the dry field passes unchanged.

#include "AmbisonicDecoder.h"
#include "AmbisonicEncoder.h"
#include "EngineTestHelpers.h"
#include "Routing.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvane;
using namespace orvane::testing;

namespace
{
constexpr double rate = 48000.0;
constexpr double pi = 3.14159265358979323846;

// An impulse arriving from a direction, encoded into the field.
AudioBuffer fieldImpulse(LayoutKind kind, double azimuth, double elevation, int numSamples)
{
    float gains[maxAmbisonicChannels] {};
    encodeAmbisonic(ambisonicOrder(kind), azimuth, elevation, gains);
    AudioBuffer buffer(channelCount(kind), numSamples);
    for (int c = 0; c < buffer.numChannels(); ++c)
        buffer[c][0] = gains[c];
    return buffer;
}

AudioBuffer render(LayoutKind kind, const EngineSettings& s, AudioBuffer buffer, int blockSize = 256)
{
    DelayEngine engine;
    prepareWith(engine, rate, kind, s);
    processAll(engine, buffer, blockSize);
    return buffer;
}

int loudestSample(const std::vector<float>& x)
{
    int best = 0;
    for (int i = 1; i < static_cast<int>(x.size()); ++i)
        if (std::abs(x[static_cast<std::size_t>(i)]) > std::abs(x[static_cast<std::size_t>(best)]))
            best = i;
    return best;
}

struct Direction
{
    double azimuth, elevation;
};

// The direction first order reads at a sample: AmbiX's Y is left, X front.
Direction firstOrderDirection(const AudioBuffer& out, int s)
{
    const double y = out[1][static_cast<std::size_t>(s)], z = out[2][static_cast<std::size_t>(s)],
                 x = out[3][static_cast<std::size_t>(s)];
    return { -std::atan2(y, x) * 180.0 / pi, std::atan2(z, std::hypot(x, y)) * 180.0 / pi };
}

// The level at which virtual speaker k hears a wave from its own direction.
double heardLevel(int order, int k)
{
    const auto feeds = virtualSpeakerFeeds(order);
    const auto speaker = speakerPosition(surround714, k);
    float wave[maxAmbisonicChannels] {};
    encodeAmbisonic(order, speaker.azimuth, speaker.elevation, wave);
    double level = 0.0;
    for (int c = 0; c < ambisonicChannelsOf(order); ++c)
        level += static_cast<double>(feeds.gains[k][c]) * wave[c];
    return level;
}

// A single tap hearing the virtual front left speaker, and a wave from that
// speaker's direction.
EngineSettings tapHearingFrontLeft(double azimuth, double elevation)
{
    auto s = spatialSettings(1);
    s.taps[0] = plainTap(10.0, azimuth, elevation);
    s.taps[0].routing = routeChannel1;
    return s;
}
} // namespace

TEST(EngineField, EachTapIsEncodedAtItsOwnDirection)
{
    const Direction directions[] { { 0, 0 }, { -90, 0 }, { 135, 0 }, { -60, 40 }, { 20, 75 }, { 170, 10 } };
    for (int order : { 1, 3, 7 })
        for (const auto& d : directions)
        {
            const LayoutKind kind = ambisonicLayout(order);
            const auto out = render(kind, tapHearingFrontLeft(d.azimuth, d.elevation), fieldImpulse(kind, -30, 0, 1024));
            const int s = loudestSample(out[0]);
            EXPECT_EQ(s, 480);
            float expected[maxAmbisonicChannels] {};
            encodeAmbisonic(order, d.azimuth, d.elevation, expected);
            const double w = out[0][static_cast<std::size_t>(s)];
            EXPECT_NEAR(w, heardLevel(order, 0), 1e-5) << "W carries the tap at the level it hears";
            for (int c = 1; c < channelCount(kind); ++c)
                EXPECT_NEAR(out[c][static_cast<std::size_t>(s)] / w, expected[c], 1e-4)
                    << "order " << order << " ACN " << c << " at " << d.azimuth << "/" << d.elevation;
            const auto read = firstOrderDirection(out, s);
            EXPECT_NEAR(std::remainder(read.azimuth - d.azimuth, 360.0), 0.0, 1.0) << order;
            EXPECT_NEAR(read.elevation, d.elevation, 1.0) << order;
        }
}

TEST(EngineField, WCarriesWhatAMonoTrackRenders)
{
    // The same tap, quieter and farther away, so the distance law shows too.
    auto s = tapHearingFrontLeft(-90, 20);
    s.taps[0].gain = -7.0;
    s.taps[0].distance = 0.6;
    const auto field = render(ambisonicLayout(3), s, fieldImpulse(ambisonicLayout(3), -30, 0, 1024));
    s.taps[0].routing = routeAll;
    AudioBuffer monoImpulse(1, 1024);
    monoImpulse[0][0] = static_cast<float>(heardLevel(3, 0));
    const auto monoOut = render(mono, s, monoImpulse);
    for (int i = 400; i < 600; ++i)
        EXPECT_NEAR(field[0][static_cast<std::size_t>(i)], monoOut[0][static_cast<std::size_t>(i)], 2e-6) << i;
}

TEST(EngineField, ChannelVoicesSoundFromTheirVirtualSpeakers)
{
    // Each channel at a time of its own; a wave from a speaker's direction
    // comes back, at that speaker's time, from that direction.
    auto s = spatialSettings(0);
    for (int c = 0; c < maxChannels; ++c)
        s.channels[c].time = 10.0 + 5.0 * c;
    for (int order : { 1, 3, 7 })
        for (int k = 0; k < maxChannels; ++k)
        {
            const auto speaker = speakerPosition(surround714, k);
            if (! speaker.positional)
                continue;
            const LayoutKind kind = ambisonicLayout(order);
            const auto out = render(kind, s, fieldImpulse(kind, speaker.azimuth, speaker.elevation, 8192));
            const auto at = static_cast<std::size_t>(480 + 240 * k);
            EXPECT_NEAR(out[0][at], heardLevel(order, k), 1e-5) << "order " << order << " speaker " << k;
            const auto read = firstOrderDirection(out, static_cast<int>(at));
            EXPECT_NEAR(std::remainder(read.azimuth - speaker.azimuth, 360.0), 0.0, 1.0) << order << " " << k;
            EXPECT_NEAR(read.elevation, speaker.elevation, 1.0) << order << " " << k;
        }
}

TEST(EngineField, DryFieldPassesUnchangedAndEveryModeStaysFinite)
{
    for (int order : { 1, 3, 7 })
        for (int mode : { 0, 1, 2 })
        {
            const LayoutKind kind = ambisonicLayout(order);
            AudioBuffer in(channelCount(kind), 24000);
            for (int c = 0; c < in.numChannels(); ++c)
                for (int i = 0; i < in.numSamples(); ++i)
                    in[c][static_cast<std::size_t>(i)] = static_cast<float>(std::sin(0.01 * (c + 1) * i));
            EngineSettings dry;
            dry.mode = mode;
            dry.dryWet = 0.0;
            const auto out = render(kind, dry, in, 100);
            for (int c = 0; c < in.numChannels(); ++c)
                ASSERT_EQ(out[c], in[c]) << "order " << order << " mode " << mode << " channel " << c;

            EngineSettings busy;
            busy.mode = mode;
            busy.motionType = 1;
            busy.motionSpeed = 2.0;
            busy.taps[0] = plainTap(50.0, 30.0, 20.0);
            const auto wet = render(kind, busy, in, 100);
            double energy = 0.0;
            for (int c = 0; c < in.numChannels(); ++c)
                for (float x : wet[c])
                {
                    ASSERT_TRUE(std::isfinite(x));
                    energy += static_cast<double>(x) * x;
                }
            EXPECT_GT(energy, 0.0);
        }
}

TEST(EngineField, EchoMetersAreTheVirtualSpeakersOnTheChannelsPage)
{
    // Only the left side surround's channel voice plays.
    auto s = spatialSettings(0);
    for (auto& ch : s.channels)
        ch.active = false;
    const int lss = channelOf(surround714, "Lss");
    s.channels[lss].active = true;
    DelayEngine engine;
    prepareWith(engine, rate, ambisonicLayout(3), s);
    const auto speaker = speakerPosition(surround714, lss);
    auto buffer = fieldImpulse(ambisonicLayout(3), speaker.azimuth, speaker.elevation, 1024);
    processAll(engine, buffer, 1024);
    const EngineDisplay& d = engine.display();
    for (int k = 0; k < maxChannels; ++k)
        EXPECT_EQ(d.wetShare[k], k == lss ? 100.0f : 0.0f) << k;
    EXPECT_NEAR(d.wetPeakDb[lss], 20.0 * std::log10(heardLevel(3, lss)), 0.01);
    EXPECT_NEAR(d.totalWetDb, d.wetPeakDb[lss], 0.01) << "all of it in W, at the voice's level";
}

TEST(EngineField, ARotatingTapGlidesWithoutSteps)
{
    // A steady input heard by one tap that turns a full circle a second: its
    // encoding gains move sample by sample, so no channel steps at a block's
    // edge. Turning 2 pi a second moves a first-order gain by at most
    // 2 pi / 48000 of the echo's level a sample.
    auto s = spatialSettings(1);
    s.taps[0] = plainTap(10.0, 0.0);
    s.motionType = 1;
    s.motionSpeed = 1.0;
    DelayEngine engine;
    prepareWith(engine, rate, ambisonicLayout(3), s);
    AudioBuffer buffer(channelCount(ambisonicLayout(3)), 24000);
    for (float& x : buffer[0])
        x = 1.0f;
    processAll(engine, buffer, 512);
    const double level = buffer[0][20000];
    ASSERT_GT(level, 0.1);
    for (int c : { 1, 3 }) // Y and X turn; Z stays at 0
    {
        double largestStep = 0.0;
        for (std::size_t i = 1000; i + 1 < buffer[c].size(); ++i)
            largestStep = std::max(largestStep, std::abs(static_cast<double>(buffer[c][i + 1]) - buffer[c][i]));
        EXPECT_LT(largestStep, 1.2 * 2.0 * pi / 48000.0 * level) << "ACN " << c;
        EXPECT_GT(largestStep, 0.5 * 2.0 * pi / 48000.0 * level) << "ACN " << c << " turns";
    }
}
