// The top view shows what the engine is doing, live, and what it will do
// before any audio has run.
#include "EditorTestSupport.h"
#include "TopView.h"

using edtest::EditorTest;

namespace
{
// Pixels of an area that carry the accent colour, pure or blended with the
// paper at any strength (ink, blended, lies off that line).
int accentish(const juce::Image& image, juce::Rectangle<int> area, juce::Colour accent)
{
    const auto paper = zwui::palette::paper;
    int count = 0;
    // Probes near the border may reach outside the picture, so the area is clipped first.
    area = area.getIntersection(image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt(x, y);
            // The green channel alone estimates the blend: 0 is paper, 1 is accent. With paper at
            // 250 and accent at 100, a pixel at 175 gives 0.5. The two greens must differ.
            const float t = (float) (paper.getGreen() - c.getGreen()) / (float) (paper.getGreen() - accent.getGreen());
            // Drops near-paper pixels, and those greener than paper, where t is negative.
            if (t < 0.15f)
                continue;
            // All three channels are now compared with the blend that t predicts, which rejects
            // ink and other colours that merely share the green value.
            const auto expected = paper.interpolatedWith(accent, juce::jmin(1.0f, t));
            if (edtest::distance(c, expected) <= 6)
                ++count;
        }
    return count;
}

juce::Rectangle<int> around(juce::Point<float> p, int radius)
{
    // The extra 1 keeps the square centred on the rounded point: radius 3 gives 7 by 7 pixels,
    // radius 1 gives 3 by 3.
    return juce::Rectangle<int>(juce::roundToInt(p.x) - radius, juce::roundToInt(p.y) - radius, 2 * radius + 1,
                                2 * radius + 1);
}
} // namespace

TEST_F(EditorTest, TheTopViewShowsEveryTapThatSoundsWhereTheEngineHasItNow)
{
    makeProcessor(5);
    setPlain("mode", 1.0f);
    setPlain("motionType", 1.0f); // rotating
    setPlain("motionSpeed", 2.0f);
    // Parameter ids count taps from 1 while the snapshot counts from 0, so tap1On to tap6On are
    // entries 0 to 5.
    for (int t = 0; t < 16; ++t)
        setPlain("tap" + juce::String(t + 1) + "On", t < 6 ? 1.0f : 0.0f);
    auto& ed = open(true);
    // Cell 1 is the second tap; the size check further down looks at the same index.
    clickAt(ed.tapCellBounds(1).getCentre());
    // The block lets the engine publish its tap positions, and the refresh after it brings them
    // into the editor's snapshot.
    runBlock();
    ed.refreshFromProcessor();

    const auto& s = ed.getSnapshot();
    for (int t = 0; t < 16; ++t)
        EXPECT_EQ(s.tapOn[t], t < 6) << t;
    // Copied as a number now, so the later refresh cannot change the value it is compared with.
    const float before = s.tapAzimuth[4];

    const auto area = ed.topViewBounds();
    // Taps are looked for on a circle at 0.72 of the ring radius, inside the speakers.
    const auto r = topview::ringRadius(area) * 0.72f;
    const auto image = render();
    savePicture(image, "live-taps-714");
    for (int t = 0; t < 6; ++t)
    {
        const auto p = topview::onPlan(area.getCentre(), s.tapAzimuth[t], s.tapElevation[t], r);
        EXPECT_GT(accentish(image, around(p, 3), ed.lookAndFeel.getAccent()), 8) << "tap " << t + 1;
    }
    // The selected tap is the large one.
    const auto selected = topview::onPlan(area.getCentre(), s.tapAzimuth[1], s.tapElevation[1], r);
    // More than 80 of the 169 pixels in a 13 by 13 square must be accent, more than the 49 a 7 by
    // 7 probe could hold.
    EXPECT_GT(accentish(image, around(selected, 6), ed.lookAndFeel.getAccent()), 80);

    // 80 blocks of 256 samples are 20480 samples, about 0.43 s at 48 kHz, in which tap 5 has to
    // move more than 20 degrees.
    for (int i = 0; i < 80; ++i)
        runBlock(256);
    ed.refreshFromProcessor();
    EXPECT_GT(std::abs(ed.getSnapshot().tapAzimuth[4] - before), 20.0f) << "the taps turn with the motion";
}

TEST_F(EditorTest, TheCloudIsDrawnParticleByParticleInBothSizes)
{
    makeProcessor(2);
    setPlain("mode", 2.0f);
    setPlain("particleCount", 100.0f);
    setPlain("motionType", 5.0f); // float
    // One block serves both window sizes: the second editor reads the same published positions
    // through its own refresh.
    runBlock();
    for (bool expanded : { true, false })
    {
        auto& ed = open(expanded);
        ed.refreshFromProcessor();
        const auto& s = ed.getSnapshot();
        ASSERT_EQ(s.particlesShown, 100);
        const auto area = ed.shownTopViewBounds();
        ASSERT_FALSE(area.isEmpty());
        const auto image = render();
        savePicture(image, juce::String("live-particles-51-") + (expanded ? "detail" : "compact"));
        int drawn = 0;
        const auto r = topview::ringRadius(area) * 0.72f;
        // One accent pixel in the 3 by 3 square counts as drawn, and overlapping particles may
        // share it. The limit of 95 leaves room for five misses.
        for (int k = 0; k < 100; ++k)
            if (accentish(image, around(topview::onPlan(area.getCentre(), s.particleAzimuth[k],
                                                        s.particleElevation[k], r), 1),
                          ed.lookAndFeel.getAccent()) > 0)
                ++drawn;
        EXPECT_GE(drawn, 95) << "every particle in use is a dot at its direction";
    }
}

TEST_F(EditorTest, EachSpeakerGlowsWithItsEchoLevel)
{
    makeProcessor(2);
    setPlain("mode", 0.0f);
    setPlain("ch1Active", 0.0f); // L stays dry
    auto& ed = open(true);
    // Loud noise until the echoes arrive, then one more block to measure.
    juce::AudioBuffer<float> buffer(6, 256);
    juce::Random random(3);
    juce::MidiBuffer midi;
    // 100 blocks of 256 samples give about 0.53 s of noise between -0.5 and 0.5, refilled each
    // time because processBlock overwrites the buffer.
    for (int i = 0; i < 100; ++i)
    {
        for (int c = 0; c < 6; ++c)
            for (int n = 0; n < buffer.getNumSamples(); ++n)
                buffer.setSample(c, n, random.nextFloat() - 0.5f);
        processor->processBlock(buffer, midi);
    }
    ed.refreshFromProcessor();
    // Confirms that R really has an echo, so a missing glow below would point to the drawing.
    EXPECT_GT(ed.getSnapshot().wetPeakDb[1], -30.0f);

    const auto image = render();
    savePicture(image, "live-channels-51");
    const auto area = ed.topViewBounds();
    const auto r = topview::ringRadius(area);
    const auto accent = ed.lookAndFeel.getAccent();
    // Counts accent pixels in a patch of 9 by 6, 54 in all. R needs more than 10, while a single
    // one at L fails the test.
    const auto ring = [&](int channel) {
        const auto speaker = orvane::speakerPosition(2, channel);
        const auto p = topview::onPlan(area.getCentre(), speaker.azimuth, speaker.elevation, r);
        // Left of the dot, beyond its own 7 px, inside the largest glow.
        return accentish(image, juce::Rectangle<int>(juce::roundToInt(p.x) - 14, juce::roundToInt(p.y) - 3, 9, 6),
                         accent);
    };
    EXPECT_GT(ring(1), 10) << "R echoes";
    EXPECT_EQ(ring(0), 0) << "L is off";
}

TEST_F(EditorTest, BeforeAnyAudioTheWindowShowsWhatTheEngineWillDo)
{
    // A host that keeps the plug-in suspended: prepared, never processing.
    makeProcessor(5);
    setPlain("mode", 1.0f);
    setPlain("wallSnap", 1.0f);
    setPlain("tap1Time", 180.0f);
    // No block is processed here, so these timer ticks are what brings the settings to the display
    // values.
    for (int i = 0; i < 12; ++i)
        processor->runTimerTickForTest();

    auto& ed = open(false);
    ed.refreshFromProcessor();
    EXPECT_TRUE(ed.getSnapshot().wallSnapActive);
    EXPECT_NE(ed.getSnapshot().tapTimesMs[0], 0.0f);
    EXPECT_TRUE(ed.readoutText().startsWith("TAP 1  ")) << ed.readoutText();
    // The leading space matters: "90.0 ms" contains "0.0 ms" but not " 0.0 ms", so only a time of
    // zero is caught.
    EXPECT_FALSE(ed.readoutText().contains(" 0.0 ms")) << ed.readoutText();
    EXPECT_TRUE(ed.getSnapshot().tapOn[0]);

    // A change while no block runs shows at the processor's next ticks.
    setPlain("wallSnap", 0.0f);
    setPlain("tap1Time", 180.0f);
    for (int i = 0; i < 12; ++i)
        processor->runTimerTickForTest();
    ed.refreshFromProcessor();
    EXPECT_EQ(ed.readoutText(), "TAP 1  180 ms");

    // Once audio runs, the engine's own values are shown again.
    setPlain("tap1Time", 90.0f);
    // This time no timer tick is run, so the new time has to arrive through the block itself.
    runBlock();
    ed.refreshFromProcessor();
    EXPECT_EQ(ed.readoutText(), "TAP 1  90.0 ms");
}

TEST_F(EditorTest, AFreshProcessorShowsItsSettingsNotZeros)
{
    // Built directly and not through makeProcessor, so neither a layout nor prepareToPlay has been
    // applied and the values must come from construction.
    processor = std::make_unique<ZellwinOrvaneTavrineProcessor>();
    const auto& d = processor->displayState;
    EXPECT_EQ(d.tapTimesMs[0].load(), 250.0f); // the first tap's default
    EXPECT_EQ(d.activeParticles.load(), 32);
    EXPECT_EQ(d.wetPercent.load(), 35.0f);
    EXPECT_EQ(d.sampleRate.load(), 48000.0f);
    // A level of 0 dB would mean full scale, so the silent start is a very low number.
    EXPECT_EQ(d.wetPeakDb[0].load(), -200.0f);
}
