// Headphones through the bundle: echoes from every direction of the upper
// half, each standing for the same area, heard through the built-in head
// and averaged over both ears, have a flat power response from 300 Hz to
// 12 kHz, within 1 dB either way of its middle.
#include "HostFixture.h"

#include "Fourier.h"
#include "../support/ThirdOctaves.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <vector>

TEST_F(HostedPlugin, HeadphoneEchoesFromAllRoundAverageFlat)
{
    constexpr double rate = 48000.0;
    constexpr int rings = 8, azimuths = 24, echoAt = 4800, window = 1024;
    prepare("stereo", rate, 512);
    setByText(parameter("Mode"), "TAPS");
    setByText(parameter("Output"), "Headphones");
    setByText(parameter("Dry / Wet"), "100");
    setByText(parameter("Air Simulation"), "0");
    onlyTap1On();
    setByText(parameter("Tap1 Time"), "100");

    juce::AudioBuffer<float> click(2, 6000);
    click.clear();
    click.setSample(0, 0, 1.0f);
    click.setSample(1, 0, 1.0f);
    std::vector<double> power(window / 2 + 1, 0.0);
    for (int r = 0; r < rings; ++r)
        for (int a = 0; a < azimuths; ++a)
        {
            const double elevation = std::asin((r + 0.5) / rings) * 180.0 / juce::MathConstants<double>::pi;
            const double azimuth = -180.0 + (a + 0.5 * (r % 2)) * 360.0 / azimuths;
            setByText(parameter("Tap1 Azimuth"), juce::String(azimuth, 2));
            setByText(parameter("Tap1 Elevation"), juce::String(elevation, 2));
            plugin->reset();
            const auto out = render(*plugin, click, 512);
            for (int ear = 0; ear < 2; ++ear)
            {
                // The echo from a little before it arrives at either ear.
                orvane::Bins x(window);
                for (int i = 0; i < window; ++i)
                    x[(std::size_t) i] = out.getSample(ear, echoAt - 64 + i);
                orvane::fft(x, false);
                for (std::size_t k = 0; k < power.size(); ++k)
                    power[k] += std::norm(x[k]);
            }
        }

    std::vector<double> bands;
    for (int third = -5; third <= 11; ++third) // 315 Hz to 12.5 kHz
        bands.push_back(orvane::listening::thirdOctaveDb(power, window, rate, orvane::listening::thirdOctaveCentre(third)));
    const auto [lowest, highest] = std::minmax_element(bands.begin(), bands.end());
    std::printf("%.2f dB between the bands\n", *highest - *lowest);
    EXPECT_LT(*highest - *lowest, 2.0);
}
