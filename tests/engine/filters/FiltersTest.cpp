/*
 * Measures the filters from outside: a helper builds a fresh one, gives it the sample rate and
 * then its setting, and feeds it a sine whose output level comes back in dB. The tests compare
 * those levels with the textbook curves. Limits, clamping and state are checked on samples or
 * reported cutoffs instead, where equality can be exact.
 */
#include "Filters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace orvane;

namespace
{
constexpr double pi = 3.14159265358979323846;

// Steady-state gain in dB of a filter at one frequency: a sine is run through
// it for a second and the last half second is projected onto sine and cosine.
double responseDb(const std::function<double(double)>& filter, double hz, double sampleRate)
{
    const int total = static_cast<int>(sampleRate);
    // The first half second is thrown away so that the start-up transient has died out. For a
    // whole number of hertz the remaining half second also makes the double-frequency terms of the
    // projection sum to zero.
    const int settle = total / 2;
    double re = 0.0, im = 0.0;
    for (int n = 0; n < total; ++n)
    {
        const double phase = 2.0 * pi * hz * n / sampleRate;
        const double y = filter(std::sin(phase));
        if (n >= settle)
        {
            re += y * std::sin(phase);
            im += y * std::cos(phase);
        }
    }
    // An output A*sin(phase + shift) sums to re = A*cos(shift)*N/2 and im = A*sin(shift)*N/2, so
    // the root removes the phase shift and 2/N leaves A. At 48 kHz N is 24000: an unchanged sine
    // gives re = 12000, amplitude 1 and 0 dB.
    const double amplitude = 2.0 * std::sqrt(re * re + im * im) / (total - settle);
    return 20.0 * std::log10(amplitude);
}

double lowPassDb(double cutoff, double hz, double rate)
{
    StateVariableFilter f;
    f.prepare(rate);
    f.setCutoff(cutoff);
    // The lambda holds the filter by reference, so its state carries on from sample to sample.
    return responseDb([&](double x) { return f.lowPass(x); }, hz, rate);
}

double highPassDb(double cutoff, double hz, double rate)
{
    StateVariableFilter f;
    f.prepare(rate);
    f.setCutoff(cutoff);
    return responseDb([&](double x) { return f.highPass(x); }, hz, rate);
}

double airDb(double amount, double hz, double rate)
{
    AirFilter f;
    f.prepare(rate);
    f.configure(amount);
    return responseDb([&](double x) { return f.process(x); }, hz, rate);
}
} // namespace

TEST(StateVariableFilter, ButterworthResponsesAreThreeDbDownAtTheCutoff)
{
    struct Case { double rate, cutoff; };
    for (const auto c : { Case { 48000.0, 1000.0 }, Case { 44100.0, 200.0 }, Case { 96000.0, 8000.0 } })
    {
        EXPECT_NEAR(lowPassDb(c.cutoff, c.cutoff, c.rate), -3.01, 0.05) << c.rate << " " << c.cutoff;
        EXPECT_NEAR(highPassDb(c.cutoff, c.cutoff, c.rate), -3.01, 0.05) << c.rate << " " << c.cutoff;
    }
}

TEST(StateVariableFilter, PassBandIsFlatAndTheSlopeIsTwelveDbPerOctave)
{
    EXPECT_NEAR(lowPassDb(4000.0, 100.0, 48000.0), 0.0, 0.01);
    EXPECT_NEAR(highPassDb(100.0, 4000.0, 48000.0), 0.0, 0.01);
    // Two octaves beyond the cutoff a second-order Butterworth is 24 dB down.
    EXPECT_NEAR(lowPassDb(1000.0, 4000.0, 48000.0), -24.1, 0.6);
    // The analogue curve gives 10*log10(1 + 4^4) = 24.1 dB at four times or a quarter of the
    // cutoff; the wide tolerance leaves room for the digital response to depart from it.
    EXPECT_NEAR(highPassDb(1000.0, 250.0, 48000.0), -24.1, 0.6);
}

TEST(StateVariableFilter, CutoffsAreHeldBetween5HzAndJustBelowNyquist)
{
    // 30 kHz at 44.1 kHz acts as 19845 Hz, 1 Hz as 5 Hz.
    struct Case { double asked, heldAt; };
    for (const auto c : { Case { 30000.0, 19845.0 }, Case { 1.0, 5.0 } })
    {
        StateVariableFilter a, b;
        a.prepare(44100.0);
        b.prepare(44100.0);
        a.setCutoff(c.asked);
        b.setCutoff(c.heldAt);
        for (int n = 0; n < 64; ++n)
        {
            // A unit impulse goes through both filters, and equal outputs bit for bit mean that
            // the asked cutoff was replaced by the held one, 0.45 * 44100 = 19845 at the top.
            const double x = n == 0 ? 1.0 : 0.0;
            ASSERT_EQ(a.lowPass(x), b.lowPass(x)) << c.asked;
        }
    }
}

TEST(AirFilter, AmountSetsTheCutoff)
{
    struct Case { double length, feedback, air, amount, cutoff; };
    const Case cases[] {
        { 250.0 / 5000.0, 0.35, 0.5, 3.8, 17509.0 }, // a default channel
        { 1.0, 0.95, 1.0, 344.0, 900.0 },            // the darkest there is
        { 1.0, 2.0, 3.0, 344.0, 900.0 },             // inputs are clamped
    };
    for (const auto& c : cases)
    {
        // The last two rows differ only in feedback and air, yet must give the same amount. The
        // cutoffs in the table are rounded to whole hertz, hence the tolerance of 0.5.
        const double amount = airAmountOf(c.length, c.feedback, c.air);
        EXPECT_NEAR(amount, c.amount, 1e-9);
        AirFilter f;
        f.prepare(48000.0);
        f.configure(amount);
        EXPECT_TRUE(f.isEngaged());
        EXPECT_NEAR(f.cutoffHz(), c.cutoff, 0.5);
    }
}

TEST(AirFilter, CutoffNeverExceedsFortyFivePercentOfTheRate)
{
    AirFilter f;
    f.prepare(44100.0);
    // Smaller amounts mean higher cutoffs, so this tiny one runs into the ceiling.
    f.configure(0.01);
    EXPECT_DOUBLE_EQ(f.cutoffHz(), 19845.0);
}

TEST(AirFilter, IsAOnePoleLowPassThreeDbDownAtItsCutoff)
{
    // The bilinear one-pole: |H| = 1 / sqrt(1 + (tan(pi f / fs) / tan(pi fc / fs))^2),
    // 6 dB per octave above the cutoff and steeper toward Nyquist.
    auto expectedDb = [](double f, double fc, double fs) {
        // At f = fc the ratio is 1, which gives -3.01 dB. At 9000 Hz it is about 11.3 rather than
        // 10, so the expected level is -21.1 dB instead of -20.0.
        const double r = std::tan(pi * f / fs) / std::tan(pi * fc / fs);
        return -10.0 * std::log10(1.0 + r * r);
    };
    EXPECT_NEAR(airDb(344.0, 900.0, 48000.0), -3.01, 0.05);
    for (const double hz : { 50.0, 3600.0, 9000.0 })
        EXPECT_NEAR(airDb(344.0, hz, 48000.0), expectedDb(hz, 900.0, 48000.0), 0.05) << hz;
    EXPECT_NEAR(airDb(3.8, 17509.0, 48000.0), -3.01, 0.05);
}

TEST(AirFilter, NoAmountDisengagesAndForgetsTheState)
{
    AirFilter f;
    f.prepare(48000.0);
    f.configure(50.0);
    // A run of ones charges the low-pass, so there is state to forget.
    for (int n = 0; n < 100; ++n)
        f.process(1.0);

    f.configure(0.001);
    EXPECT_FALSE(f.isEngaged());

    f.configure(50.0);
    EXPECT_TRUE(f.isEngaged());
    // With the same amount as before, zero input can only give exactly zero if nothing of the ones
    // is left.
    EXPECT_EQ(f.process(0.0), 0.0);
}
