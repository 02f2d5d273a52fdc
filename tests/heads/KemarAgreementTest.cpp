// The KEMAR measurements as a SOFA file (Debian's libmysofa1) and the
// compiled-in head made from OpenAL Soft's set of the same measurements
// must come out as the same head: the same spectra at each virtual speaker,
// the same interaural delays, and delays a head of KEMAR's size has.

#include "HeadLoad.h"
#include "Onset.h"
#include "SofaFile.h"
#include "VirtualSpeakers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>

using namespace orvane;
using namespace orvane::heads;

namespace
{
constexpr double pi = 3.14159265358979323846;

const HeadLoad& kemar()
{
    static const auto load = [] {
        const auto start = std::chrono::steady_clock::now();
        auto l = loadSofaHead(ORVANE_KEMAR_SOFA);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf("loading and designing %s took %.0f ms (%d taps)\n", ORVANE_KEMAR_SOFA, took.count() * 1e3, l.head.length);
        return l;
    }();
    return load;
}

const hrtf::SpeakerResponseSet& compiledAt(double sampleRate)
{
    const auto* end = hrtf::measuredSets + hrtf::measuredSetCount;
    const auto* set = std::find_if(hrtf::measuredSets, end, [sampleRate](const auto& s) {
        return std::abs(s.sampleRate - sampleRate) < 0.5;
    });
    EXPECT_NE(set, end);
    return *set;
}

double powerAt(const hrtf::SpeakerResponseSet& set, int speaker, int ear, double frequency)
{
    const float* taps = set.taps + static_cast<std::size_t>(speaker * 2 + ear) * static_cast<std::size_t>(set.length);
    const auto step = std::polar(1.0, -2.0 * pi * frequency / set.sampleRate);
    std::complex<double> sum = 0.0, phase = 1.0;
    for (int i = 0; i < set.length; ++i, phase *= step)
        sum += static_cast<double>(taps[i]) * phase;
    return std::norm(sum);
}

// The power in a third of an octave round a frequency, as the ear resolves
// it: the compiled-in head's 32 taps cannot carry finer detail than that.
double bandDb(const hrtf::SpeakerResponseSet& set, int speaker, int ear, double centre)
{
    double sum = 0.0;
    int count = 0;
    for (double f = centre * std::pow(2.0, -1.0 / 6.0); f <= centre * std::pow(2.0, 1.0 / 6.0); f *= 1.005, ++count)
        sum += powerAt(set, speaker, ear, f);
    return 10.0 * std::log10(sum / count);
}

double itdMicroseconds(const hrtf::SpeakerResponseSet& set, int speaker)
{
    return (set.delays[speaker * 2 + 1] - set.delays[speaker * 2]) / set.sampleRate * 1e6;
}
} // namespace

TEST(KemarSofa, LoadsAsAHeadAtItsOwnRate)
{
    const auto& load = kemar();
    ASSERT_TRUE(load.ok) << load.message;
    EXPECT_EQ(load.head.name, "MIT_KEMAR_normal_pinna.sofa");
    EXPECT_EQ(load.head.sampleRate, 44100.0);
}

// Each ear of every speaker in third-octave bands from 100 Hz to 16 kHz,
// against the compiled-in head at the same rate; and the interaural delays.
// Up to the 12.5 kHz band they agree within 2.5 dB (1.6 to 2.4 dB at worst per
// speaker, mostly at 10 and 12.5 kHz). The 16 kHz band (14.4 to 18 kHz) is 10
// to 11.5 dB darker: the MIT measurements fall away there, the designed
// head's equaliser lifts the top by 6 dB at most, as the compiled-in heads'
// does, and the compiled-in set's source had been equalised once already
// (by OpenAL Soft) before that.
TEST(KemarSofa, IsTheCompiledInHead)
{
    ASSERT_TRUE(kemar().ok) << kemar().message;
    const auto sofa = responseSetOf(kemar().head);
    const auto& compiled = compiledAt(44100.0);
    double worstDb = 0.0, worstTopDb = 0.0, worstItd = 0.0;
    for (int s = 0; s < virtualSpeakerCount; ++s)
    {
        const auto speaker = virtualSpeaker(s);
        if (! speaker.positional)
            continue;
        double speakerDb = 0.0, worstBand = 0.0, topDb = 0.0;
        for (int ear : { leftEar, rightEar })
        {
            for (double f = 100.0; f < 14000.0; f *= std::pow(2.0, 1.0 / 3.0))
                if (const double d = std::abs(bandDb(sofa, s, ear, f) - bandDb(compiled, s, ear, f)); d > speakerDb)
                {
                    speakerDb = d;
                    worstBand = f;
                }
            topDb = std::max(topDb, bandDb(compiled, s, ear, 16000.0) - bandDb(sofa, s, ear, 16000.0));
        }
        const double itdDifference = itdMicroseconds(sofa, s) - itdMicroseconds(compiled, s);
        std::printf("%-4s to 12.5 kHz within %.2f dB (worst at %5.0f Hz), 16 kHz band %.2f dB darker; "
                    "interaural delay %6.1f us against %6.1f us (%+.1f us)\n",
                    speaker.name, speakerDb, worstBand, topDb, itdMicroseconds(sofa, s), itdMicroseconds(compiled, s),
                    itdDifference);
        worstDb = std::max(worstDb, speakerDb);
        worstTopDb = std::max(worstTopDb, topDb);
        worstItd = std::max(worstItd, std::abs(itdDifference));
    }
    EXPECT_LT(worstDb, 2.5);
    EXPECT_LT(worstTopDb, 12.0);
    EXPECT_LT(worstItd, 12.0);
}

// Beside the head, the far ear hears a sound as late as round a sphere of
// KEMAR's size (Woodworth: a / c (pi / 2 + 1), 0.66 ms for a radius of
// 8.75 cm), within a fifth.
TEST(KemarSofa, DelayBesideTheHeadIsASphericalHeads)
{
    const auto read = readSofa(ORVANE_KEMAR_SOFA, "kemar");
    ASSERT_TRUE(read.ok) << read.message;
    const auto& h = read.head;
    const double woodworth = 0.0875 / 343.0 * (pi / 2.0 + 1.0);
    for (double side : { -90.0, 90.0 })
    {
        const auto at = std::find_if(h.directions.begin(), h.directions.end(), [side](const auto& d) {
            return angleBetween(d.azimuth, d.elevation, side, 0.0) < 0.01;
        });
        ASSERT_NE(at, h.directions.end()) << side;
        const int d = static_cast<int>(at - h.directions.begin());
        const double near = onsetOf(h.response(d, side < 0 ? leftEar : rightEar), h.length);
        const double far = onsetOf(h.response(d, side < 0 ? rightEar : leftEar), h.length);
        const double itd = (far - near) / h.sampleRate;
        std::printf("beside the head at %+.0f deg: %.3f ms, a spherical head's %.3f ms\n", side, itd * 1e3, woodworth * 1e3);
        EXPECT_NEAR(itd, woodworth, 0.2 * woodworth);
    }
}

// The same file with its ears the wrong way round: every direction's
// leading ear changes sides, and the design takes it as it is, so the right
// ear leads where the left led.
TEST(KemarSofa, SwappedEarsLeadOnTheOtherSide)
{
    auto head = readSofa(ORVANE_KEMAR_SOFA, "swapped.sofa").head;
    auto swapped = head;
    for (int d = 0; d < head.directionCount(); ++d)
        for (int ear : { leftEar, rightEar })
            std::copy_n(head.response(d, 1 - ear), head.length,
                        swapped.responses.begin() + (d * 2 + ear) * head.length);
    int flipped = 0, lateral = 0;
    for (int d = 0; d < head.directionCount(); ++d)
    {
        const auto lead = [](const MeasuredHead& m, int i) {
            return onsetOf(m.response(i, rightEar), m.length) - onsetOf(m.response(i, leftEar), m.length);
        };
        if (std::abs(lead(head, d)) < 2.0) // near the middle, where neither ear clearly leads
            continue;
        ++lateral;
        flipped += (lead(head, d) > 0.0) != (lead(swapped, d) > 0.0) ? 1 : 0;
    }
    EXPECT_GT(lateral, 500);
    EXPECT_EQ(flipped, lateral);

    const auto straight = designHead(head), mirrored = designHead(swapped);
    ASSERT_TRUE(straight.ok) << straight.message;
    ASSERT_TRUE(mirrored.ok) << mirrored.message;
    const auto delay = [](const DesignedHead& h, int speaker, int ear) { return h.delays[(std::size_t) (speaker * 2 + ear)]; };
    for (int speaker : { 0, 4, 6, 8, 10 }) // L, Lss, Ltf, Ltr, Lrs: the left side
    {
        EXPECT_LT(delay(straight.head, speaker, leftEar), delay(straight.head, speaker, rightEar)) << speaker;
        EXPECT_GT(delay(mirrored.head, speaker, leftEar), delay(mirrored.head, speaker, rightEar)) << speaker;
    }
}
