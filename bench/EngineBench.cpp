// Engine cost per mode and layout at the block sizes hosts use. Reports the
// real-time factor (audio seconds per CPU second) and nanoseconds per sample.
#include "BenchCase.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;

struct Case
{
    int mode;
    orvane::LayoutKind layout;
    int particles;
    bool headphones = false;
};

orvane::EngineSettings settingsFor(const Case& c)
{
    auto s = bench::engineSettings(c.mode, c.particles);
    s.headphones = c.headphones;
    return s;
}

void runEngine(benchmark::State& state, Case c)
{
    const int block = (int) state.range(0);
    const int channels = orvane::channelCount(c.layout);
    auto engine = std::make_unique<orvane::DelayEngine>();
    engine->prepare(sampleRate, block, c.layout);
    const auto settings = settingsFor(c);
    engine->setSettings(settings);

    bench::NoiseBlock input(channels, block);
    auto& pointers = input.pointers;

    for (auto _ : state)
    {
        engine->setSettings(settings);
        engine->process(pointers.data(), channels, block);
        benchmark::DoNotOptimize(pointers[0][0]);
    }
    const double samples = (double) state.iterations() * block;
    state.counters["x_realtime"] = benchmark::Counter(samples / sampleRate, benchmark::Counter::kIsRate);
    // Printed with SI prefixes: "20.8n" is 20.8 ns per sample frame.
    state.counters["s_per_sample"] = benchmark::Counter(samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Particles with Doppler-free reads while the cloud keeps changing: every
// block regenerates the cloud and jumps every reader.
void runChangingCloud(benchmark::State& state)
{
    const int block = (int) state.range(0);
    const auto layout = orvane::surround714;
    const int channels = orvane::channelCount(layout);
    auto engine = std::make_unique<orvane::DelayEngine>();
    engine->prepare(sampleRate, block, layout);
    auto settings = settingsFor({ 2, layout, 100 });
    settings.dopplerFree = true;
    std::vector<std::vector<float>> audio((size_t) channels, std::vector<float>((size_t) block, 0.1f));
    std::vector<float*> pointers;
    for (auto& ch : audio)
        pointers.push_back(ch.data());
    int n = 0;
    for (auto _ : state)
    {
        settings.particleTime = 200.0 + (n++ % 50) * 10.0;
        settings.particleTimeDiv = 0.2 + (n % 7) * 0.1;
        engine->setSettings(settings);
        engine->process(pointers.data(), channels, block);
        benchmark::DoNotOptimize(pointers[0][0]);
    }
    const double samples = (double) state.iterations() * block;
    state.counters["x_realtime"] = benchmark::Counter(samples / sampleRate, benchmark::Counter::kIsRate);
}
} // namespace

#define ORVANE_ENGINE_BENCH(name, ...)                                                            \
    BENCHMARK_CAPTURE(runEngine, name, Case { __VA_ARGS__ })->Arg(32)->Arg(64)->Arg(512)        \
        ->Unit(benchmark::kMicrosecond)

ORVANE_ENGINE_BENCH(channels_stereo, 0, orvane::stereo, 32);
ORVANE_ENGINE_BENCH(channels_714, 0, orvane::surround714, 32);
ORVANE_ENGINE_BENCH(taps16_stereo, 1, orvane::stereo, 32);
ORVANE_ENGINE_BENCH(taps16_51, 1, orvane::surround51, 32);
ORVANE_ENGINE_BENCH(taps16_714, 1, orvane::surround714, 32);
ORVANE_ENGINE_BENCH(particles32_stereo, 2, orvane::stereo, 32);
ORVANE_ENGINE_BENCH(particles32_714, 2, orvane::surround714, 32);
ORVANE_ENGINE_BENCH(particles100_stereo, 2, orvane::stereo, 100);
ORVANE_ENGINE_BENCH(particles100_714, 2, orvane::surround714, 100);
// A stereo track rendered for headphones: the voices pan onto twelve virtual
// speakers, which the binaural stage folds into two ears.
ORVANE_ENGINE_BENCH(particles100_headphones, 2, orvane::stereo, 100, true);
ORVANE_ENGINE_BENCH(taps16_headphones, 1, orvane::stereo, 32, true);
BENCHMARK(runChangingCloud)->Arg(64)->Unit(benchmark::kMicrosecond);

namespace
{
// Silence after a loud passage, with long feedback tails decaying towards
// denormal range: the cost must stay that of ordinary audio.
void runSilenceAfterLoud(benchmark::State& state)
{
    const int block = 64;
    const auto layout = orvane::surround714;
    const int channels = orvane::channelCount(layout);
    auto engine = std::make_unique<orvane::DelayEngine>();
    engine->prepare(sampleRate, block, layout);
    auto settings = settingsFor({ (int) state.range(0), layout, 100 });
    for (auto& ch : settings.channels)
        ch.feedback = 0.95;
    for (auto& tap : settings.taps)
        tap.feedback = 0.95;
    settings.particleFeedback = 0.95;
    engine->setSettings(settings);

    std::vector<std::vector<float>> audio((size_t) channels, std::vector<float>((size_t) block));
    std::vector<float*> pointers;
    for (auto& ch : audio)
        pointers.push_back(ch.data());
    for (int b = 0; b < 1500; ++b) // two seconds of loud noise, then silence
    {
        for (auto& ch : audio)
            for (auto& x : ch)
                x = (b & 1) ? 0.9f : -0.9f;
        engine->setSettings(settings);
        engine->process(pointers.data(), channels, block);
    }
    for (auto _ : state)
    {
        for (auto& ch : audio)
            std::fill(ch.begin(), ch.end(), 0.0f);
        engine->setSettings(settings);
        engine->process(pointers.data(), channels, block);
        benchmark::DoNotOptimize(pointers[0][0]);
    }
    const double samples = (double) state.iterations() * block;
    state.counters["x_realtime"] = benchmark::Counter(samples / sampleRate, benchmark::Counter::kIsRate);
}
} // namespace

// Compare with runEngine/*_714/64: silence must not cost more.
BENCHMARK(runSilenceAfterLoud)->Arg(0)->Arg(1)->Arg(2)->Iterations(20000)->Unit(benchmark::kMicrosecond);
