// The per-block parameter snapshot the processor takes on the audio thread.
#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

static void makeEngineSettingsPerBlock(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ZellwinOrvaneTavrineProcessor processor;
    for (auto _ : state)
    {
        auto settings = processor.makeEngineSettings();
        benchmark::DoNotOptimize(settings);
    }
}
BENCHMARK(makeEngineSettingsPerBlock)->Unit(benchmark::kNanosecond);

BENCHMARK_MAIN();
