// The head-related responses at every common session rate, against the
// compiled-in set they come from at its own rate: the same spectrum where both rates can carry
// it, and nothing added above the set's own band.

#include "HrtfResponses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

using namespace orvane;

namespace
{
constexpr double pi = 3.14159265358979323846;

// The power gain of a response at a frequency.
double powerAt(const std::vector<float>& taps, double sampleRate, double frequency)
{
    const auto step = std::polar(1.0, -2.0 * pi * frequency / sampleRate);
    std::complex<double> sum = 0.0, phase = 1.0;
    for (float tap : taps)
    {
        sum += static_cast<double>(tap) * phase;
        phase *= step;
    }
    return std::norm(sum);
}

// The mean power gain between two frequencies, every 20 Hz.
double meanPower(const std::vector<float>& taps, double sampleRate, double low, double high)
{
    double sum = 0.0;
    int count = 0;
    for (double f = low; f <= high; f += 20.0, ++count)
        sum += powerAt(taps, sampleRate, f);
    return sum / count;
}

double db(double powerRatio) { return 10.0 * std::log10(powerRatio); }

} // namespace

TEST(HrtfResponses, EveryRateKeepsTheSetsSpectrumAndAddsNothingAboveIt)
{
    struct Case
    {
        double rate, setRate;
    };
    for (const Case c : { Case { 22050.0, 44100.0 }, Case { 32000.0, 48000.0 }, Case { 44100.0, 44100.0 },
                          Case { 48000.0, 48000.0 }, Case { 88200.0, 44100.0 }, Case { 96000.0, 48000.0 },
                          Case { 176400.0, 44100.0 }, Case { 192000.0, 48000.0 } })
    {
        SCOPED_TRACE(c.rate);
        // The set as the headphones use it at its own rate.
        const auto atSetRate = speakerResponsesAt(c.setRate);
        const auto responses = speakerResponsesAt(c.rate);
        // Up to 19 kHz, or where the lower rate cannot carry that, the same
        // share of its Nyquist frequency as 19 kHz is of 22.05.
        const double lowerNyquist = std::min(c.rate, c.setRate) / 2.0;
        const double compareTo = std::min(19000.0, lowerNyquist * 19000.0 / 22050.0);
        // The worst of every speaker's and ear's response.
        double deviation = 0.0, deviationAt = 0.0, images = -1000.0;
        for (int speaker = 0; speaker < hrtf::speakerCount; ++speaker)
            for (int ear = 0; ear < 2; ++ear)
            {
                const auto& measured = atSetRate.ears[static_cast<std::size_t>(speaker)][static_cast<std::size_t>(ear)].taps;
                const auto& taps = responses.ears[static_cast<std::size_t>(speaker)][static_cast<std::size_t>(ear)].taps;
                if (measured.empty())
                {
                    EXPECT_TRUE(taps.empty()) << "the LFE is not filtered";
                    continue;
                }
                for (double f = 20.0; f <= compareTo; f += 20.0)
                {
                    const double d = db(powerAt(taps, c.rate, f) / powerAt(measured, c.setRate, f));
                    if (std::abs(d) > std::abs(deviation))
                    {
                        deviation = d;
                        deviationAt = f;
                    }
                }
                // The set has nothing above its Nyquist frequency; whatever a
                // higher rate's response has there is an image of the set's
                // own band.
                if (c.rate > c.setRate)
                    images = std::max(images, db(meanPower(taps, c.rate, c.setRate / 2.0, c.rate / 2.0)
                                                 / meanPower(measured, c.setRate, 1000.0, 8000.0)));
            }
        EXPECT_LE(std::abs(deviation), 1.0) << deviation << " dB at " << deviationAt << " Hz";
        EXPECT_LE(images, -40.0) << "dB from " << c.setRate / 2.0 << " Hz up, against 1 to 8 kHz";
    }
}
