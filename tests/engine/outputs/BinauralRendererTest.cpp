// Headphone output heard as a listener would judge it: which ear a source
// reaches first and by how much, how loud and how bright each ear hears it,
// and that the stage behaves as real-time code must.

#include "../../support/AllocationCounter.h"
#include "BinauralRenderer.h"
#include "Panner.h"
#include "SimdTarget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

using namespace orvane;
using namespace orvane::testing;

namespace
{
constexpr double pi = 3.14159265358979323846;

struct Ears
{
    std::vector<float> left, right;
};

// The twelve 7.1.4 feeds of a source at a direction, as the engine's panner
// spreads it, each `length` samples long.
std::vector<std::vector<float>> pannedFeeds(const std::vector<float>& signal, double azimuth, double elevation)
{
    Panner panner;
    panner.prepare(surround714);
    const auto gains = panner.pan(azimuth, elevation);
    std::vector<std::vector<float>> feeds(BinauralRenderer::speakerCount);
    for (int c = 0; c < BinauralRenderer::speakerCount; ++c)
        for (float x : signal)
            feeds[static_cast<std::size_t>(c)].push_back(x * gains[static_cast<std::size_t>(c)]);
    return feeds;
}

Ears render(BinauralRenderer& renderer, std::vector<std::vector<float>> feeds, int block)
{
    const int length = static_cast<int>(feeds[0].size());
    Ears out { std::vector<float>(feeds[0].size()), std::vector<float>(feeds[0].size()) };
    std::vector<const float*> pointers(feeds.size());
    for (int start = 0; start < length; start += block)
    {
        for (std::size_t c = 0; c < feeds.size(); ++c)
            pointers[c] = feeds[c].data() + start;
        renderer.process(pointers.data(), out.left.data() + start, out.right.data() + start,
                         std::min(block, length - start));
    }
    return out;
}

// Both ears' responses to a unit impulse from a direction.
Ears impulseResponse(double sampleRate, double azimuth, double elevation)
{
    BinauralRenderer renderer;
    renderer.prepare(sampleRate, 64);
    std::vector<float> impulse(static_cast<std::size_t>(sampleRate / 50.0), 0.0f); // 20 ms
    impulse[0] = 1.0f;
    return render(renderer, pannedFeeds(impulse, azimuth, elevation), 64);
}

std::vector<float> noise(int length, unsigned seed)
{
    std::vector<float> x(static_cast<std::size_t>(length));
    for (auto& v : x)
        v = static_cast<float>(((seed = seed * 1664525u + 1013904223u) >> 8) / 16777216.0 - 0.5);
    return x;
}

// The lag in milliseconds by which the right ear follows the left, where
// the two ears' responses correlate best (within 1.5 ms).
double interauralDelayMs(const Ears& e, double sampleRate)
{
    const int n = static_cast<int>(e.left.size());
    const int most = static_cast<int>(1.5e-3 * sampleRate);
    int bestLag = 0;
    double best = -1.0;
    for (int lag = -most; lag <= most; ++lag)
    {
        double sum = 0.0;
        for (int i = 0; i < n; ++i)
            if (i + lag >= 0 && i + lag < n)
                sum += static_cast<double>(e.left[static_cast<std::size_t>(i)]) * e.right[static_cast<std::size_t>(i + lag)];
        if (sum > best)
        {
            best = sum;
            bestLag = lag;
        }
    }
    return 1e3 * bestLag / sampleRate;
}

int onset(const std::vector<float>& x)
{
    float peak = 0.0f;
    for (float v : x)
        peak = std::max(peak, std::abs(v));
    for (std::size_t i = 0; i < x.size(); ++i)
        if (std::abs(x[i]) > 0.1f * peak)
            return static_cast<int>(i);
    return -1;
}

// The response's mean power gain in dB between two frequencies, where the
// power gain of a filter passing everything unchanged is 0 dB.
double bandLevelDb(const std::vector<float>& response, double sampleRate, double low, double high)
{
    const int size = 4096;
    double sum = 0.0;
    int bins = 0;
    for (int k = static_cast<int>(std::ceil(low * size / sampleRate)); k * sampleRate / size <= high; ++k)
    {
        std::complex<double> bin = 0.0;
        for (std::size_t i = 0; i < response.size() && i < static_cast<std::size_t>(size); ++i)
            bin += static_cast<double>(response[i]) * std::polar(1.0, -2.0 * pi * k * static_cast<double>(i) / size);
        sum += std::norm(bin);
        ++bins;
    }
    return 10.0 * std::log10(sum / bins);
}

// Levels in third-octave bands from 1 to 12.5 kHz, where the pinna and the
// head shape the spectrum by direction.
std::vector<double> thirdOctaveLevels(const std::vector<float>& response, double sampleRate)
{
    std::vector<double> levels;
    for (double centre = 1000.0; centre < 13000.0; centre *= std::pow(2.0, 1.0 / 3.0))
        levels.push_back(bandLevelDb(response, sampleRate, centre / std::pow(2.0, 1.0 / 6.0),
                                     centre * std::pow(2.0, 1.0 / 6.0)));
    return levels;
}

double rmsDifferenceDb(const std::vector<double>& a, const std::vector<double>& b)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(sum / static_cast<double>(a.size()));
}
} // namespace

TEST(BinauralRenderer, ASourceBesideTheHeadReachesTheNearEarFirstAndBrighter)
{
    const auto leftSide = impulseResponse(48000.0, -90.0, 0.0);
    const double itd = interauralDelayMs(leftSide, 48000.0);
    EXPECT_GE(itd, 0.5);
    EXPECT_LE(itd, 0.8);
    EXPECT_LT(onset(leftSide.left), onset(leftSide.right));
    // The head shadows the far ear from short wavelengths.
    EXPECT_GT(bandLevelDb(leftSide.left, 48000.0, 2000.0, 16000.0),
              bandLevelDb(leftSide.right, 48000.0, 2000.0, 16000.0) + 10.0);

    // The other side is the mirror image, sample for sample.
    const auto rightSide = impulseResponse(48000.0, 90.0, 0.0);
    for (std::size_t i = 0; i < leftSide.left.size(); ++i)
    {
        ASSERT_NEAR(rightSide.right[i], leftSide.left[i], 1e-6f) << i;
        ASSERT_NEAR(rightSide.left[i], leftSide.right[i], 1e-6f) << i;
    }
}

TEST(BinauralRenderer, ASourceStraightAheadSoundsLikeTheDrySignal)
{
    const auto ahead = impulseResponse(48000.0, 0.0, 0.0);
    for (auto [low, high] : { std::pair { 100.0, 20000.0 }, { 100.0, 1000.0 }, { 2000.0, 8000.0 } })
        EXPECT_NEAR(bandLevelDb(ahead.left, 48000.0, low, high), bandLevelDb(ahead.right, 48000.0, low, high), 0.5)
            << low << " to " << high << " Hz";
    EXPECT_NEAR(interauralDelayMs(ahead, 48000.0), 0.0, 1e-9);

    // Each ear near half the power (the two together carry all of it, as the
    // speakers' pan does), and the highs near the lows: no strong colouring
    // by the dummy head or the measuring chain. The headphones are
    // equalised so that echoes from all round average flat; panned between
    // speakers an echo reaches each ear through two responses that add in
    // step in the bass, so that takes the bass down a little, and a source
    // on a speaker, as this one, is up to 2 dB lighter there than in the
    // highs.
    const double lows = bandLevelDb(ahead.left, 48000.0, 100.0, 1000.0);
    const double highs = bandLevelDb(ahead.left, 48000.0, 1000.0, 6000.0);
    EXPECT_NEAR(lows, -3.0, 2.0);
    EXPECT_NEAR(highs, -3.0, 2.0);
    EXPECT_NEAR(highs - lows, 0.0, 2.5);
}

TEST(BinauralRenderer, DirectionsTheEarsCannotTellApartByTimeDifferInSpectrum)
{
    // Ahead, behind and overhead reach both ears at once; only the pinna's
    // colouring tells them apart.
    const auto ahead = thirdOctaveLevels(impulseResponse(48000.0, 0.0, 0.0).left, 48000.0);
    const auto behind = thirdOctaveLevels(impulseResponse(48000.0, 180.0, 0.0).left, 48000.0);
    const auto overhead = thirdOctaveLevels(impulseResponse(48000.0, 0.0, 90.0).left, 48000.0);
    EXPECT_GT(rmsDifferenceDb(ahead, behind), 3.0);
    EXPECT_GT(rmsDifferenceDb(ahead, overhead), 3.0);
}

TEST(BinauralRenderer, ResampledRatesKeepTheDelaysAndTheSpectrum)
{
    struct Case
    {
        double rate, measuredRate, highestBand;
    };
    // Up by two from each measured set, and down to 32 kHz (up to the
    // octave below its Nyquist frequency: beyond, the resampling's low-pass
    // rolls off).
    for (const Case c : { Case { 96000.0, 48000.0, 16000.0 }, Case { 88200.0, 44100.0, 16000.0 },
                          Case { 32000.0, 48000.0, 8000.0 } })
    {
        SCOPED_TRACE(c.rate);
        const auto measured = impulseResponse(c.measuredRate, -90.0, 0.0);
        const auto resampled = impulseResponse(c.rate, -90.0, 0.0);
        EXPECT_NEAR(interauralDelayMs(resampled, c.rate), interauralDelayMs(measured, c.measuredRate), 0.05);
        for (double low = 125.0; 2.0 * low <= c.highestBand; low *= 2.0)
            for (const auto ear : { &Ears::left, &Ears::right })
                EXPECT_NEAR(bandLevelDb(resampled.*ear, c.rate, low, 2.0 * low),
                            bandLevelDb(measured.*ear, c.measuredRate, low, 2.0 * low), 1.0)
                    << low << " to " << 2.0 * low << " Hz";
    }
}

TEST(BinauralRenderer, TheLfeReachesBothEarsUnfiltered)
{
    BinauralRenderer renderer;
    renderer.prepare(48000.0, 64);
    std::vector<std::vector<float>> feeds(BinauralRenderer::speakerCount, std::vector<float>(200, 0.0f));
    feeds[3][10] = 1.0f;
    const auto out = render(renderer, feeds, 64);
    for (std::size_t i = 0; i < out.left.size(); ++i)
    {
        const float expected = i == 10 ? BinauralRenderer::lfeGain : 0.0f;
        ASSERT_EQ(out.left[i], expected) << i;
        ASSERT_EQ(out.right[i], expected) << i;
    }
}

TEST(BinauralRenderer, BlockSizesAndSharedBuffersDoNotChangeTheOutput)
{
    std::vector<std::vector<float>> feeds;
    for (unsigned c = 0; c < BinauralRenderer::speakerCount; ++c)
        feeds.push_back(noise(3000, c + 1));

    BinauralRenderer renderer;
    renderer.prepare(48000.0, 64);
    const auto reference = render(renderer, feeds, 64);

    // Shorter blocks, odd ones, and longer ones than prepared (taken in chunks).
    for (int block : { 1, 7, 63, 500 })
    {
        renderer.reset();
        const auto out = render(renderer, feeds, block);
        ASSERT_EQ(out.left, reference.left) << block;
        ASSERT_EQ(out.right, reference.right) << block;
    }

    // Left and right written over the L and R feeds themselves.
    renderer.reset();
    auto shared = feeds;
    std::vector<const float*> pointers(shared.size());
    for (int start = 0; start < 3000; start += 64)
    {
        for (std::size_t c = 0; c < shared.size(); ++c)
            pointers[c] = shared[c].data() + start;
        renderer.process(pointers.data(), shared[0].data() + start, shared[1].data() + start, std::min(64, 3000 - start));
    }
    EXPECT_EQ(shared[0], reference.left);
    EXPECT_EQ(shared[1], reference.right);
}

// A speaker whose feed has been silent for as far back as its filters reach
// is left out of the chunk. Impulses on one speaker at a time, just before a
// chunk ends and again after a long silence, must give exactly each ear's
// response, delay and every tap, across the chunks that follow.
TEST(BinauralRenderer, SpeakersFallingSilentKeepTheirWholeResponse)
{
    const SpeakerResponses responses = speakerResponsesAt(48000.0);
    const int lfe = lfeIndex(surround714);
    for (int speaker = 0; speaker < BinauralRenderer::speakerCount; ++speaker)
    {
        if (speaker == lfe)
            continue;
        std::vector<std::vector<float>> feeds(BinauralRenderer::speakerCount, std::vector<float>(1600, 0.0f));
        const int impulses[] { 63, 1000 };
        for (const int at : impulses)
            feeds[static_cast<std::size_t>(speaker)][static_cast<std::size_t>(at)] = 1.0f;
        BinauralRenderer renderer;
        renderer.prepare(48000.0, 64);
        const Ears out = render(renderer, feeds, 64);
        for (int ear = 0; ear < 2; ++ear)
        {
            const EarFilter& filter = responses.ears[static_cast<std::size_t>(speaker)][static_cast<std::size_t>(ear)];
            std::vector<float> expected(1600, 0.0f);
            for (const int at : impulses)
                for (int j = 0; j < responses.length; ++j)
                    expected[static_cast<std::size_t>(at + filter.delay + j)] = filter.taps[static_cast<std::size_t>(j)];
            EXPECT_EQ(ear == 0 ? out.left : out.right, expected) << "speaker " << speaker << ", ear " << ear;
        }
    }
}

TEST(BinauralRenderer, EveryInstructionSetRendersTheSameSamples)
{
    std::vector<std::vector<float>> feeds;
    for (unsigned c = 0; c < BinauralRenderer::speakerCount; ++c)
        feeds.push_back(noise(2000, 7 * c + 3));
    auto renderWith = [&](simd::Target target, double rate) {
        simd::forceTarget(target);
        BinauralRenderer renderer;
        renderer.prepare(rate, 97);
        return render(renderer, feeds, 97);
    };

    int compared = 0;
    for (double rate : { 48000.0, 96000.0 })
    {
        const auto reference = renderWith(simd::Target::baseline, rate);
        for (int t = 1; t < simd::numTargets; ++t)
        {
            const auto target = static_cast<simd::Target>(t);
            if (! simd::isAvailable(target))
                continue;
            const auto out = renderWith(target, rate);
            EXPECT_EQ(out.left, reference.left) << simd::targetName(target) << " at " << rate;
            EXPECT_EQ(out.right, reference.right) << simd::targetName(target) << " at " << rate;
            ++compared;
        }
    }
    simd::forceTarget(simd::bestTarget());
    EXPECT_GE(compared, 1);
}

TEST(BinauralRenderer, ProcessNeverAllocates)
{
    BinauralRenderer renderer;
    renderer.prepare(96000.0, 256);
    std::vector<std::vector<float>> feeds;
    for (unsigned c = 0; c < BinauralRenderer::speakerCount; ++c)
        feeds.push_back(noise(1024, c + 11));
    std::vector<const float*> pointers;
    for (auto& f : feeds)
        pointers.push_back(f.data());
    std::vector<float> left(1024), right(1024);

    const std::size_t before = allocationCount();
    for (int n : { 256, 1, 100, 1024 })
        renderer.process(pointers.data(), left.data(), right.data(), n);
    renderer.reset();
    EXPECT_EQ(allocationCount() - before, 0u);
}
