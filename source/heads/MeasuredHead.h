#pragma once

// A head's measurements as read from a file, before anything is checked or
// designed from them: what the checks and the design work on, so both can be
// tried on sets made up in memory.

#include <cstddef>
#include <string>
#include <vector>

namespace orvane::heads
{

constexpr int leftEar = 0;
constexpr int rightEar = 1;

struct MeasuredDirection
{
    double azimuth = 0.0;   // degrees, negative to the listener's left, as the engine's speakers
    double elevation = 0.0; // degrees above ear level
};

struct MeasuredHead
{
    std::string name; // what the listener calls it: the file's name
    double sampleRate = 0.0;
    // As the file declares them; only two receivers (the ears) and one
    // emitter of impulse responses make a head.
    int receivers = 2;
    int emitters = 1;
    std::string dataType = "FIR";
    int length = 0; // samples per response
    std::vector<MeasuredDirection> directions;
    std::vector<float> responses; // [direction][ear][sample]
    std::vector<float> delays;    // [direction][ear], samples the file says to wait before each response

    int directionCount() const { return static_cast<int>(directions.size()); }
    const float* response(int direction, int ear) const
    {
        return responses.data() + (static_cast<std::size_t>(direction) * 2 + static_cast<std::size_t>(ear)) * static_cast<std::size_t>(length);
    }
    float delay(int direction, int ear) const { return delays[static_cast<std::size_t>(direction) * 2 + static_cast<std::size_t>(ear)]; }
};

} // namespace orvane::heads
