// One fixed engine case run for a fixed number of blocks, for counting
// instructions under valgrind (scripts/callgrind.sh). Arguments: mode
// (0 channels, 1 taps, 2 particles, default 2), layout (stereo, 51, 714,
// default 714), block size (default 64), blocks (default 200). Prints the
// number of sample frames processed. Same settings as engine_bench.
#include "DelayEngine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

int main(int argc, char** argv)
{
    const int mode = argc > 1 ? std::atoi(argv[1]) : 2;
    const char* layoutName = argc > 2 ? argv[2] : "714";
    const int block = argc > 3 ? std::atoi(argv[3]) : 64;
    const int blocks = argc > 4 ? std::atoi(argv[4]) : 200;
    const auto layout = std::strcmp(layoutName, "stereo") == 0 ? orvane::stereo
                        : std::strcmp(layoutName, "51") == 0   ? orvane::surround51
                                                               : orvane::surround714;

    orvane::EngineSettings s;
    s.mode = mode;
    s.dryWet = 50.0;
    s.airAmount = 0.4;
    for (auto& ch : s.channels)
        ch.time = 350.0;
    for (int t = 0; t < orvane::numTaps; ++t)
    {
        s.taps[t].on = true;
        s.taps[t].time = 100.0 + 37.0 * t;
        s.taps[t].azimuth = -180.0 + 22.5 * t;
        s.taps[t].elevation = (t % 3) * 20.0;
        s.taps[t].feedback = 0.3;
    }
    s.particleCount = 100;
    s.particleFeedback = 0.3;
    s.motionType = 5; // Float
    s.motionSpeed = 0.35;

    const int channels = orvane::channelCount(layout);
    auto engine = std::make_unique<orvane::DelayEngine>();
    engine->prepare(48000.0, block, layout);
    std::vector<std::vector<float>> audio((size_t) channels, std::vector<float>((size_t) block));
    std::vector<float*> pointers;
    for (auto& ch : audio)
        pointers.push_back(ch.data());
    unsigned seed = 1;
    for (auto& ch : audio)
        for (auto& x : ch)
            x = (float) ((seed = seed * 1664525u + 1013904223u) >> 8) / 16777216.0f - 0.5f;

    for (int b = 0; b < blocks; ++b)
    {
        engine->setSettings(s);
        engine->process(pointers.data(), channels, block);
    }
    std::printf("%lld\n", (long long) blocks * block);
    return 0;
}
