// Headphone output through the whole engine: on a stereo track the echoes
// reach both ears from their own directions, the dry signal stays the
// track's own, other layouts are untouched, and switching never clicks.

#include "EngineTestHelpers.h"

#include <gtest/gtest.h>

#include <complex>

using namespace orvane;
using namespace orvane::testing;

namespace
{
constexpr double rate = 48000.0;
constexpr int echoSample = 480; // 10 ms

double energy(const std::vector<float>& x, int from, int to)
{
    double e = 0.0;
    for (int i = from; i < to; ++i)
        e += static_cast<double>(x[static_cast<std::size_t>(i)]) * x[static_cast<std::size_t>(i)];
    return e;
}

double db(double energyRatio) { return 10.0 * std::log10(energyRatio); }

EngineSettings oneTap(double azimuth, bool headphones)
{
    auto s = spatialSettings(1);
    s.taps[0] = plainTap(10.0, azimuth);
    s.headphones = headphones;
    return s;
}

AudioBuffer impulseThrough(const EngineSettings& s, LayoutKind kind, int numSamples = 2048, double sampleRate = rate)
{
    DelayEngine engine;
    prepareWith(engine, sampleRate, kind, s);
    AudioBuffer buffer(channelCount(kind), numSamples);
    for (int c = 0; c < buffer.numChannels(); ++c)
        buffer[c][0] = 1.0f;
    processAll(engine, buffer, 256);
    return buffer;
}

struct Ears
{
    double left, right;
};

Ears echoEnergy(const AudioBuffer& out)
{
    return { energy(out[0], echoSample - 8, echoSample + 200), energy(out[1], echoSample - 8, echoSample + 200) };
}
} // namespace

TEST(EngineHeadphones, EveryDirectionReachesBothEarsMirroredLeftAndRight)
{
    // On speakers a stereo track folds the whole rear third onto L; for the
    // ears each direction keeps its own place.
    for (double azimuth : { 30.0, 90.0, 120.0, 150.0, 180.0 })
    {
        const auto right = echoEnergy(impulseThrough(oneTap(azimuth, true), stereo));
        const auto left = echoEnergy(impulseThrough(oneTap(-azimuth, true), stereo));
        EXPECT_GT(right.left, 0.0) << azimuth;
        EXPECT_GT(right.right, 0.0) << azimuth;
        EXPECT_NEAR(db(right.right / left.left), 0.0, 0.01) << "mirror images at " << azimuth;
        EXPECT_NEAR(db(right.left / left.right), 0.0, 0.01) << "mirror images at " << azimuth;
        if (azimuth < 180.0)
            EXPECT_GT(db(right.right / right.left), 3.0) << "the near ear is louder at " << azimuth;
        else
            EXPECT_NEAR(db(right.right / right.left), 0.0, 0.01) << "straight behind";
    }
    // Straight ahead both ears hear the same; behind is heard differently
    // from in front, not as a pan.
    const auto front = echoEnergy(impulseThrough(oneTap(0.0, true), stereo));
    const auto back = echoEnergy(impulseThrough(oneTap(180.0, true), stereo));
    EXPECT_NEAR(db(front.left / front.right), 0.0, 0.5);
    EXPECT_GT(std::abs(db(back.left / front.left)), 0.5);
}

// The interaural delay as the ear judges it: the lag at which the two ears'
// signals agree best. At -90 degrees the echo comes mostly from the virtual
// side speaker at -100 and a little from the front one at -30, so the first
// wiggle in the far ear is earlier than the delay the ear goes by.
TEST(EngineHeadphones, ASourceBesideTheHeadReachesTheNearEarFirst)
{
    const auto out = impulseThrough(oneTap(-90.0, true), stereo);
    int bestLag = 0;
    double best = -1.0;
    for (int lag = -60; lag <= 60; ++lag)
    {
        double sum = 0.0;
        for (int i = echoSample - 8; i < echoSample + 300; ++i)
            sum += static_cast<double>(out[0][static_cast<std::size_t>(i)]) * out[1][static_cast<std::size_t>(i + lag)];
        if (sum > best)
        {
            best = sum;
            bestLag = lag;
        }
    }
    const double leadMs = bestLag / rate * 1000.0;
    EXPECT_GE(leadMs, 0.5) << "the left ear leads by a head's width";
    EXPECT_LE(leadMs, 0.8) << "the left ear leads by a head's width";
}

TEST(EngineHeadphones, ChannelVoicesPlayFromTheVirtualFrontPair)
{
    auto s = plainEchoSettings(10.0);
    s.channels[1].active = false;
    s.headphones = true;
    const auto ears = echoEnergy(impulseThrough(s, stereo));
    EXPECT_GT(ears.right, 0.0) << "the left channel's echo reaches the right ear round the head";
    EXPECT_GT(db(ears.left / ears.right), 3.0);
}

TEST(EngineHeadphones, TheDryPathAndOtherLayoutsAreUntouched)
{
    // Dry: everything before the first echo is the same with either output.
    auto s = oneTap(120.0, false);
    s.dryWet = 40.0;
    const auto speakers = impulseThrough(s, stereo);
    s.headphones = true;
    const auto ears = impulseThrough(s, stereo);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < echoSample - 40; ++i)
            ASSERT_EQ(ears[c][static_cast<std::size_t>(i)], speakers[c][static_cast<std::size_t>(i)]) << c << " " << i;

    // Any other layout ignores the choice, sample for sample.
    for (LayoutKind kind : { mono, surround51, surround714 })
        for (int mode : { 0, 1, 2 })
        {
            auto a = oneTap(120.0, false);
            a.mode = mode;
            auto b = a;
            b.headphones = true;
            EXPECT_EQ(impulseThrough(a, kind).data, impulseThrough(b, kind).data) << kind << " mode " << mode;
        }
}

TEST(EngineHeadphones, SwitchingFadesWithoutAClickAndLandsOnTheHeadphoneRendering)
{
    // A tone through a tap behind on the right, switched to headphones and
    // back; every step between samples stays within what the tone itself
    // takes, and once the fade is over the output is the headphone
    // rendering itself.
    const int length = 24000, block = 128, switchOn = 47 * block, switchOff = 118 * block;
    AudioBuffer tone(2, length);
    for (int i = 0; i < length; ++i)
        tone[0][static_cast<std::size_t>(i)] = tone[1][static_cast<std::size_t>(i)] =
            static_cast<float>(0.5 * std::sin(2.0 * std::acos(-1.0) * 440.0 * i / rate));

    auto render = [&](bool start, bool switching) {
        auto s = oneTap(140.0, start);
        DelayEngine engine;
        prepareWith(engine, rate, stereo, s);
        AudioBuffer out = tone;
        for (int at = 0; at < length; at += block)
        {
            if (switching && (at == switchOn || at == switchOff))
            {
                s.headphones = ! s.headphones;
                engine.setSettings(s);
            }
            processRange(engine, out, at, std::min(at + block, length), block);
        }
        return out;
    };
    const auto switched = render(false, true);
    const auto speakers = render(false, false);
    const auto ears = render(true, false);

    auto largestStep = [](const AudioBuffer& b, int c, int from, int to) {
        double step = 0.0;
        for (int i = from + 1; i < to; ++i)
            step = std::max(step, std::abs(static_cast<double>(b[c][static_cast<std::size_t>(i)])
                                           - b[c][static_cast<std::size_t>(i - 1)]));
        return step;
    };
    for (int c = 0; c < 2; ++c)
    {
        const double steady = std::max(largestStep(speakers, c, 2000, length), largestStep(ears, c, 2000, length));
        EXPECT_LE(largestStep(switched, c, 2000, length), steady * 1.0001) << "channel " << c;
        // 10 ms out, the switch at the next block, 10 ms in: all over 30 ms on.
        for (int i = switchOn + 1440; i < switchOff; ++i)
            ASSERT_NEAR(switched[c][static_cast<std::size_t>(i)], ears[c][static_cast<std::size_t>(i)], 1e-6) << i;
        for (int i = switchOff + 1440; i < length; ++i)
            ASSERT_NEAR(switched[c][static_cast<std::size_t>(i)], speakers[c][static_cast<std::size_t>(i)], 1e-6) << i;
    }
}

namespace
{
// The mean power gain of a stretch of signal between two frequencies, every
// 20 Hz.
double meanPower(const std::vector<float>& x, double sampleRate, double low, double high)
{
    double sum = 0.0;
    int count = 0;
    for (double f = low; f <= high; f += 20.0, ++count)
    {
        const auto step = std::polar(1.0, -2.0 * std::acos(-1.0) * f / sampleRate);
        std::complex<double> bin = 0.0, phase = 1.0;
        for (float v : x)
        {
            bin += static_cast<double>(v) * phase;
            phase *= step;
        }
        sum += std::norm(bin);
    }
    return sum / count;
}
} // namespace

// Above 48 kHz the head-related responses are the 44.1 or 48 kHz set's,
// resampled: an echo keeps the spectrum it has at the set's own rate and
// gains nothing above that rate's Nyquist frequency.
TEST(EngineHeadphones, AnEchoAtTwiceTheSetsRateSoundsAsAtTheSetsOwn)
{
    for (double setRate : { 44100.0, 48000.0 })
    {
        SCOPED_TRACE(2.0 * setRate);
        // The echo 10 ms on: from 1 ms before to 5 ms after.
        auto echo = [](double sampleRate, int ear) {
            const int at = static_cast<int>(sampleRate / 100.0);
            const auto out = impulseThrough(oneTap(30.0, true), stereo, 3 * at, sampleRate);
            return std::vector<float>(out[ear].begin() + at - at / 10, out[ear].begin() + at + at / 2);
        };
        for (int ear : { 0, 1 })
        {
            const auto own = echo(setRate, ear);
            const auto doubled = echo(2.0 * setRate, ear);
            const double band = meanPower(doubled, 2.0 * setRate, 1000.0, 8000.0);
            EXPECT_LT(db(meanPower(doubled, 2.0 * setRate, setRate / 2.0, setRate) / band), -40.0) << "ear " << ear;
            for (double low = 125.0; low < 19000.0; low *= std::pow(2.0, 1.0 / 3.0))
            {
                const double high = std::min(low * std::pow(2.0, 1.0 / 3.0), 19000.0);
                EXPECT_NEAR(db(meanPower(doubled, 2.0 * setRate, low, high) / meanPower(own, setRate, low, high)), 0.0, 1.0)
                    << "ear " << ear << ", " << low << " to " << high << " Hz";
            }
        }
    }
}
