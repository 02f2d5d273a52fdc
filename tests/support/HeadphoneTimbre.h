#pragma once

// What echoes from the whole upper half sound like through the headphones on
// average: a unit echo from each direction of an equal-area grid (rings of
// equal height steps, each of the same number of azimuths), panned as the
// voices pan it onto the virtual speakers and rendered by the binaural
// stage; both ears' power summed, averaged over the directions and taken in
// thirds of an octave (ThirdOctaves.h).

#include "BinauralRenderer.h"
#include "Fourier.h"
#include "Layouts.h"
#include "Panner.h"
#include "ThirdOctaves.h"

#include <cmath>
#include <vector>

namespace orvane::listening
{

struct TimbreBand
{
    double centre = 0.0;
    double db = 0.0;
};

inline std::vector<TimbreBand> headphoneTimbre(double sampleRate, const hrtf::SpeakerResponseSet* head = nullptr,
                                               double lowest = 315.0, double highest = 12500.0)
{
    constexpr int length = 2048, rings = 24, azimuths = 48;
    constexpr double pi = 3.14159265358979323846;
    BinauralRenderer renderer;
    renderer.prepare(sampleRate, length, head);
    Panner panner;
    panner.prepare(surround714);

    std::vector<double> power(length / 2 + 1, 0.0);
    std::vector<std::vector<float>> feeds(hrtf::speakerCount, std::vector<float>(length, 0.0f));
    std::vector<const float*> rows;
    for (const auto& f : feeds)
        rows.push_back(f.data());
    std::vector<float> left(length), right(length);
    for (int r = 0; r < rings; ++r)
        for (int a = 0; a < azimuths; ++a)
        {
            const double height = (r + 0.5) / rings;
            const double elevation = std::asin(height) * 180.0 / pi;
            const double azimuth = -180.0 + (a + 0.5 * (r % 2)) * 360.0 / azimuths;
            const auto gains = panner.pan(azimuth, elevation);
            for (int s = 0; s < hrtf::speakerCount; ++s)
                feeds[static_cast<std::size_t>(s)][0] = gains[static_cast<std::size_t>(s)];
            renderer.reset();
            renderer.process(rows.data(), left.data(), right.data(), length);
            for (const auto* ear : { &left, &right })
            {
                Bins x(ear->begin(), ear->end());
                fft(x, false);
                for (std::size_t k = 0; k < power.size(); ++k)
                    power[k] += std::norm(x[k]);
            }
        }

    for (auto& p : power)
        p /= rings * azimuths;
    std::vector<TimbreBand> bands;
    const auto third = [](double f) { return static_cast<int>(std::lround(3.0 * std::log2(f / 1000.0))); };
    for (int n = third(lowest); n <= third(highest); ++n)
        bands.push_back({ thirdOctaveCentre(n), thirdOctaveDb(power, length, sampleRate, thirdOctaveCentre(n)) });
    return bands;
}

} // namespace orvane::listening
