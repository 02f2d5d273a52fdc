// The headphone stage run for a fixed number of blocks, for counting
// instructions under valgrind (scripts/callgrind.sh binaural). Arguments:
// sample rate (default 48000), block size (default 64), blocks (default 400).
// Prints the number of sample frames processed, and on stderr the
// instruction set the kernels run with.
#include "BenchCase.h"
#include "BinauralRenderer.h"
#include "SimdTarget.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

int main(int argc, char** argv)
{
    const double rate = argc > 1 ? std::atof(argv[1]) : 48000.0;
    const int block = argc > 2 ? std::atoi(argv[2]) : 64;
    const int blocks = argc > 3 ? std::atoi(argv[3]) : 400;

    auto renderer = std::make_unique<orvane::BinauralRenderer>();
    renderer->prepare(rate, block);
    bench::NoiseBlock input(orvane::BinauralRenderer::speakerCount, block);
    std::vector<const float*> feeds(input.pointers.begin(), input.pointers.end());
    std::vector<float> left(static_cast<std::size_t>(block)), right(left.size());
    for (int b = 0; b < blocks; ++b)
        renderer->process(feeds.data(), left.data(), right.data(), block);

    std::printf("%lld\n", (long long) blocks * block);
    std::fprintf(stderr, "kernels: %s\n", orvane::simd::targetName(orvane::simd::activeTarget()));
    return 0;
}
