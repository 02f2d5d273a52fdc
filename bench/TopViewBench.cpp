// One paint of the editor's top view, as the 41 ms timer repaints it: the
// detail window's 1200 x 786 image, the view in its place, a hundred
// particles of the cloud on a 7.1.4 plan.
#include "TopView.h"
#include "zwui.h"

#include <benchmark/benchmark.h>

namespace
{
DisplaySnapshot hundredParticles()
{
    DisplaySnapshot s;
    s.numChannels = 12;
    s.layoutKind = 5;
    s.particlesShown = 100;
    juce::Random random(11);
    for (int k = 0; k < 100; ++k)
    {
        s.particleAzimuth[k] = random.nextFloat() * 360.0f - 180.0f;
        s.particleElevation[k] = random.nextFloat() * 90.0f;
        s.particleGain[k] = juce::Decibels::decibelsToGain(random.nextFloat() * 24.0f - 18.0f);
    }
    return s;
}

void topViewPaintHundredParticles(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto snapshot = hundredParticles();
    TopViewScene scene;
    scene.snapshot = &snapshot;
    scene.page = 2;
    scene.accent = zwui::palette::accent;
    const juce::Rectangle<float> area { 874.0f, 160.0f, 290.0f, 240.0f };

    juce::Image window(juce::Image::ARGB, 1200, 786, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        // What a repaint of the view's area does: clip to it, fill the
        // paper behind it, draw.
        juce::Graphics g(window);
        g.reduceClipRegion(topview::paintedArea(area).getSmallestIntegerContainer());
        g.fillAll(zwui::palette::paper);
        topview::paint(g, area, scene);
        benchmark::DoNotOptimize(window.getPixelAt(1000, 280));
    }
}
BENCHMARK(topViewPaintHundredParticles)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
