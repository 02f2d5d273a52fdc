// The KEMAR measurements as a SOFA file (Debian's libmysofa1) and the
// compiled-in head made from OpenAL Soft's set of the same measurements
// must come out as the same head: the same spectra at each virtual speaker,
// the same interaural delays, and delays a head of KEMAR's size has.

#include "HeadLoad.h"
#include "HrtfResponses.h"
#include "Onset.h"
#include "SofaFile.h"
#include "VirtualSpeakers.h"
#include "../support/HeadphoneTimbre.h"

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

double powerAt(const SpeakerResponses& r, int speaker, int ear, double frequency)
{
    const auto& taps = r.ears[static_cast<std::size_t>(speaker)][static_cast<std::size_t>(ear)].taps;
    const auto step = std::polar(1.0, -2.0 * pi * frequency / r.sampleRate);
    std::complex<double> sum = 0.0, phase = 1.0;
    for (float tap : taps)
    {
        sum += static_cast<double>(tap) * phase;
        phase *= step;
    }
    return std::norm(sum);
}

// The power in a third of an octave round a frequency, as the ear resolves
// it, and no narrower than the compiled-in head's 32 taps can carry: their
// spectrum has no detail finer than the rate over its length (1.4 kHz), so
// at low frequencies the band is that wide.
double bandDb(const SpeakerResponses& r, int speaker, int ear, double centre)
{
    const double finest = r.sampleRate / 32.0;
    const double low = std::max(0.0, std::min(centre * std::pow(2.0, -1.0 / 6.0), centre - finest / 2.0));
    const double high = std::max(centre * std::pow(2.0, 1.0 / 6.0), centre + finest / 2.0);
    double sum = 0.0;
    int count = 0;
    for (double f = low; f <= high; f += 10.0, ++count)
        sum += powerAt(r, speaker, ear, f);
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

// Each ear of every speaker in third-octave bands from 100 Hz to 16 kHz, as
// the headphones render it at the set's rate (its timbre equalised, as every
// head's is), against the compiled-in head; and the interaural delays.
TEST(KemarSofa, IsTheCompiledInHead)
{
    ASSERT_TRUE(kemar().ok) << kemar().message;
    const auto sofaSet = kemar().head.view();
    const auto sofa = speakerResponsesOf(sofaSet, 44100.0);
    const auto compiled = speakerResponsesAt(44100.0);
    double worstDb = 0.0, worstItd = 0.0;
    for (int s = 0; s < virtualSpeakerCount; ++s)
    {
        const auto speaker = virtualSpeaker(s);
        if (! speaker.positional)
            continue;
        double speakerDb = 0.0, worstBand = 0.0;
        for (int ear : { leftEar, rightEar })
            for (int third = -10; third <= 12; ++third) // 100 Hz to 16 kHz
            {
                const double f = 1000.0 * std::pow(2.0, third / 3.0);
                if (const double d = std::abs(bandDb(sofa, s, ear, f) - bandDb(compiled, s, ear, f)); d > speakerDb)
                {
                    speakerDb = d;
                    worstBand = f;
                }
            }
        const double itdDifference = itdMicroseconds(sofaSet, s) - itdMicroseconds(compiledAt(44100.0), s);
        std::printf("%-4s within %.2f dB (worst at %5.0f Hz); interaural delay %6.1f us against %6.1f us (%+.1f us)\n",
                    speaker.name, speakerDb, worstBand, itdMicroseconds(sofaSet, s),
                    itdMicroseconds(compiledAt(44100.0), s), itdDifference);
        worstDb = std::max(worstDb, speakerDb);
        worstItd = std::max(worstItd, std::abs(itdDifference));
    }
    EXPECT_LT(worstDb, 1.0);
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

// Echoes from every direction of the upper half, averaged as they reach the
// ears, come out flat (within 1 dB either way of the middle from 300 Hz to
// 12 kHz) through a loaded head as through the built-in one: the KEMAR file
// at its own rate and resampled, and the same file as a measuring chain with
// a falling response would have recorded it (12 dB down from the bass to the
// top).
TEST(KemarSofa, EchoesFromAllRoundAverageFlat)
{
    ASSERT_TRUE(kemar().ok) << kemar().message;
    auto dull = readSofa(ORVANE_KEMAR_SOFA, "dull.sofa").head;
    for (int r = 0; r < dull.directionCount() * 2; ++r)
    {
        float* taps = dull.responses.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(dull.length);
        for (int i = dull.length - 1; i > 0; --i)
            taps[i] += 0.6f * taps[i - 1];
    }
    const auto dullHead = designHead(dull);
    ASSERT_TRUE(dullHead.ok) << dullHead.message;

    struct Case
    {
        const char* name;
        const DesignedHead& head;
        double rate;
    };
    for (const Case c : { Case { "KEMAR", kemar().head, 44100.0 }, Case { "KEMAR", kemar().head, 48000.0 },
                          Case { "KEMAR", kemar().head, 96000.0 }, Case { "dull KEMAR", dullHead.head, 44100.0 } })
    {
        const auto set = c.head.view();
        double lowest = 1e9, highest = -1e9;
        for (const auto& band : listening::headphoneTimbre(c.rate, &set))
        {
            lowest = std::min(lowest, band.db);
            highest = std::max(highest, band.db);
        }
        std::printf("%s at %.0f Hz: %+.2f to %+.2f dB\n", c.name, c.rate, lowest, highest);
        EXPECT_LT(highest - lowest, 2.0) << c.name << " at " << c.rate;
    }
}
