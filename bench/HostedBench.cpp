// The whole processBlock of the built bundle, hosted through VST3 as a DAW
// hosts it: the heaviest case, 100 particles in 7.1.4 with Float motion, set
// up as engine_bench's particles100_714 case (bench/BenchCase.h), and the
// lightest, channels mode in 7.1.4 at its defaults, where what lies around
// the engine weighs most; and the particles on Ambisonics fields of orders
// 1, 3 and 7. The figures differ from engine_bench's only by that.
#include "HostSupport.h"
#include "HostedBenchCase.h"

#include <benchmark/benchmark.h>

static void runHosted(benchmark::State& state, bool particles, const char* layout = "7.1.4")
{
    juce::ScopedJuceInitialiser_GUI juce;
    const int block = (int) state.range(0);
    juce::String error;
    auto plugin = orvane::host::loadBundle(juce::File(ORVANE_BUNDLE_PATH), 48000.0, block, error);
    if (plugin == nullptr)
    {
        state.SkipWithError(error.toRawUTF8());
        return;
    }
    orvane::host::setLayout(*plugin, layout);
    const int channels = orvane::host::channelSetNamed(layout).size();
    if (particles)
        bench::setHostedParticles(*plugin);
    plugin->prepareToPlay(48000.0, block);
    juce::AudioBuffer<float> buffer(channels, block);
    juce::MidiBuffer midi;
    juce::Random random(5);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < block; ++i)
            buffer.setSample(ch, i, random.nextFloat() - 0.5f);
    for (auto _ : state)
    {
        plugin->processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0)[0]);
    }
    const double samples = (double) state.iterations() * block;
    state.counters["x_realtime"] = benchmark::Counter(samples / 48000.0, benchmark::Counter::kIsRate);
    plugin->releaseResources();
}
static void hostedParticles714(benchmark::State& state) { runHosted(state, true); }
static void hostedChannels714(benchmark::State& state) { runHosted(state, false); }
static void hostedParticlesField(benchmark::State& state)
{
    const char* fields[] { "", "ambix1", "", "ambix3", "", "", "", "ambix7" };
    runHosted(state, true, fields[state.range(1)]);
}
BENCHMARK(hostedParticles714)->Arg(64)->Arg(512)->Unit(benchmark::kMicrosecond);
BENCHMARK(hostedChannels714)->Arg(64)->Arg(512)->Unit(benchmark::kMicrosecond);
BENCHMARK(hostedParticlesField)->ArgsProduct({ { 64, 512 }, { 1, 3, 7 } })->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
