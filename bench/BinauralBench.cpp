// The headphone stage alone: twelve 7.1.4 feeds of noise into two ears, at
// the measured rates and at 96 kHz (responses resampled, twice as long).
#include "BenchCase.h"
#include "BinauralRenderer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
// The renderer, the noise and the two output vectors are made before the timed loop, so neither
// prepare() nor their allocation counts. The first argument is the sample rate and the second the
// block size.
void runBinaural(benchmark::State& state)
{
    const double sampleRate = static_cast<double>(state.range(0));
    const int block = static_cast<int>(state.range(1));
    auto renderer = std::make_unique<orvane::BinauralRenderer>();
    renderer->prepare(sampleRate, block);
    bench::NoiseBlock input(orvane::BinauralRenderer::speakerCount, block);
    std::vector<const float*> feeds(input.pointers.begin(), input.pointers.end());
    std::vector<float> left(static_cast<std::size_t>(block)), right(left.size());

    // The feeds are passed as const pointers, so the same noise goes in on each pass, while
    // DoNotOptimize keeps the result from being discarded as unused.
    for (auto _ : state)
    {
        renderer->process(feeds.data(), left.data(), right.data(), block);
        benchmark::DoNotOptimize(left[0]);
    }
    const double samples = static_cast<double>(state.iterations()) * block;
    // kIsRate divides by the measured time. A block of 64 at 48000 is 1.33 ms of audio, so 0.0133
    // ms of work per block reads as 100. Adding kInvert below turns samples per second into
    // seconds per sample.
    state.counters["x_realtime"] = benchmark::Counter(samples / sampleRate, benchmark::Counter::kIsRate);
    state.counters["s_per_sample"] = benchmark::Counter(samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK(runBinaural)
    ->Args({ 48000, 32 })
    ->Args({ 48000, 64 })
    ->Args({ 48000, 512 })
    ->Args({ 44100, 64 })
    ->Args({ 96000, 64 })
    ->Unit(benchmark::kMicrosecond);
