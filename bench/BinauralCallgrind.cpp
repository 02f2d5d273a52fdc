// The headphone stage run for a fixed number of blocks, for counting
// instructions under valgrind (scripts/callgrind.sh binaural). Arguments:
// sample rate (default 48000), block size (default 64), blocks (default 400),
// and the head: the built-in one (the default), "copy" (a copy of the
// built-in set at the rate given handed over as a listener's own head is) or
// a SOFA file. Prints the number of sample frames processed, and on stderr
// the instruction set the kernels run with and the responses' length.
#include "BenchCase.h"
#include "BinauralRenderer.h"
#include "HeadLoad.h"
#include "SimdTarget.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace
{
// The head named on the command line, designed as the plug-in designs a
// loaded one; nothing (length 0) when it cannot be had.
orvane::OwnedResponseSet headNamed(const char* name, double rate)
{
    if (std::strcmp(name, "copy") == 0)
    {
        for (int i = 0; i < orvane::hrtf::measuredSetCount; ++i)
            if (orvane::hrtf::measuredSets[i].sampleRate == rate)
                return orvane::ownedCopyOf(orvane::hrtf::measuredSets[i]);
        std::fprintf(stderr, "no built-in head at %g Hz\n", rate);
        return {};
    }
    auto load = orvane::heads::loadSofaHead(name);
    if (! load.ok)
        std::fprintf(stderr, "%s\n", load.message.c_str());
    return std::move(load.head);
}
} // namespace

int main(int argc, char** argv)
{
    const double rate = argc > 1 ? std::atof(argv[1]) : 48000.0;
    const int block = argc > 2 ? std::atoi(argv[2]) : 64;
    const int blocks = argc > 3 ? std::atoi(argv[3]) : 400;

    const auto head = argc > 4 ? headNamed(argv[4], rate) : orvane::OwnedResponseSet {};
    const auto set = head.view();
    if (argc > 4 && head.length == 0)
        return 1;

    auto renderer = std::make_unique<orvane::BinauralRenderer>();
    renderer->prepare(rate, block, argc > 4 ? &set : nullptr);
    bench::NoiseBlock input(orvane::BinauralRenderer::speakerCount, block);
    std::vector<const float*> feeds(input.pointers.begin(), input.pointers.end());
    std::vector<float> left(static_cast<std::size_t>(block)), right(left.size());
    for (int b = 0; b < blocks; ++b)
        renderer->process(feeds.data(), left.data(), right.data(), block);

    std::printf("%lld\n", (long long) blocks * block);
    std::fprintf(stderr, "kernels: %s\n", orvane::simd::targetName(orvane::simd::activeTarget()));
    std::fprintf(stderr, "responses: %d taps\n", renderer->responseLength());
    return 0;
}
