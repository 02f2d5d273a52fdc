// One fixed engine case run for a fixed number of blocks, for counting
// instructions under valgrind (scripts/callgrind.sh). Arguments: mode
// (0 channels, 1 taps, 2 particles, default 2), layout (stereo, 51, 714,
// headphones: stereo rendered for headphones, or ambix1 .. ambix7: an
// Ambisonics field of that order; default 714), block size
// (default 64), blocks (default 200). Prints the number of sample frames
// processed, and on stderr the instruction set the kernels run with. Same
// settings as engine_bench; ORVANE_BENCH_DUCK=1 in the environment turns
// ducking on (the noise always above the threshold, 12 dB down) and
// ORVANE_BENCH_FREEZE=1 freezes the echoes from the first block;
// ORVANE_BENCH_HEAD=tracking turns the listener's head on headphones as a
// fast tracker's stream does, 200 orientations a second (held: a head held
// turned; yawed: held turned about the vertical alone).
#include "BenchCase.h"
#include "SimdTarget.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

int main(int argc, char** argv)
{
    const int mode = argc > 1 ? std::atoi(argv[1]) : 2;
    const char* layoutName = argc > 2 ? argv[2] : "714";
    const int block = argc > 3 ? std::atoi(argv[3]) : 64;
    const int blocks = argc > 4 ? std::atoi(argv[4]) : 200;
    const bool headphones = std::strcmp(layoutName, "headphones") == 0;
    const bool field = std::strncmp(layoutName, "ambix", 5) == 0;
    const auto layout = field ? orvane::ambisonicLayout(std::atoi(layoutName + 5))
                        : std::strcmp(layoutName, "stereo") == 0 || headphones ? orvane::stereo
                        : std::strcmp(layoutName, "51") == 0                   ? orvane::surround51
                                                                               : orvane::surround714;

    auto s = bench::engineSettings(mode, 100);
    s.headphones = headphones;
    if (const char* duck = std::getenv("ORVANE_BENCH_DUCK"); duck != nullptr && std::strcmp(duck, "1") == 0)
    {
        s.duckThreshold = -60.0;
        s.duckDepth = -12.0;
    }
    if (const char* freeze = std::getenv("ORVANE_BENCH_FREEZE"); freeze != nullptr && std::strcmp(freeze, "1") == 0)
        s.freeze = true;
    const int channels = orvane::channelCount(layout);
    auto engine = std::make_unique<orvane::DelayEngine>();
    engine->prepare(48000.0, block, layout);
    bench::NoiseBlock input(channels, block);
    auto& pointers = input.pointers;

    const char* headEnv = std::getenv("ORVANE_BENCH_HEAD");
    const bool tracking = headEnv != nullptr && std::strcmp(headEnv, "tracking") == 0;
    const bool held = headEnv != nullptr && std::strcmp(headEnv, "held") == 0;
    const bool yawed = headEnv != nullptr && std::strcmp(headEnv, "yawed") == 0;
    for (int b = 0; b < blocks; ++b)
    {
        engine->setSettings(s);
        // A fast tracker's 200 orientations a second, turning the head at 90
        // degrees a second with a little pitch and roll.
        const int orientation = b * block / 240;
        if (tracking)
            engine->setHeadOrientation(
                orvane::HeadOrientation::fromYawPitchRoll(0.45 * orientation, 10.0 + 0.01 * orientation, -5.0));
        else if (yawed)
            engine->setHeadOrientation(orvane::HeadOrientation::fromYawPitchRoll(30.0, 0.0, 0.0));
        else if (held)
            engine->setHeadOrientation(orvane::HeadOrientation::fromYawPitchRoll(30.0, 10.0, -5.0));
        engine->process(pointers.data(), channels, block);
    }
    std::printf("%lld\n", (long long) blocks * block);
    // Under valgrind, which hides AVX-512 from the program, this is AVX2.
    std::fprintf(stderr, "kernels: %s\n", orvane::simd::targetName(orvane::simd::activeTarget()));
    return 0;
}
