#pragma once

// An HRTF set in OpenAL Soft's .mhr format (versions 2 and 3, as its
// documentation describes them): minimum-phase head-related impulse responses
// on rings of equal elevation, each with the delay to wait before it.

#include <string>
#include <vector>

namespace orvane::hrtftables
{

struct MeasuredRing
{
    double elevation = 0.0; // degrees, -90 below to 90 overhead
    int azimuthCount = 0;   // evenly spaced, clockwise (to the right) from straight ahead
    int firstResponse = 0;  // index of its first response in the set
};

struct MhrFile
{
    double sampleRate = 0.0;
    int length = 0; // taps per response
    // 1: one ear measured, the other ear mirrors it (right ear at azimuth
    // a = left ear at 360 - a); 2: both ears.
    int channels = 0;
    std::vector<MeasuredRing> rings; // bottom to top, the farthest field only
    std::vector<float> coefficients; // [response][channel][tap]
    std::vector<float> delays;       // [response][channel], in samples

    int responseCount() const { return static_cast<int>(delays.size()) / channels; }
    const float* response(int index, int channel) const
    {
        return coefficients.data() + (static_cast<std::size_t>(index) * channels + channel) * length;
    }
    float delay(int index, int channel) const { return delays[static_cast<std::size_t>(index) * channels + channel]; }
};

// Reads and checks a whole file; throws std::runtime_error saying what is wrong.
MhrFile readMhrFile(const std::string& path);

} // namespace orvane::hrtftables
