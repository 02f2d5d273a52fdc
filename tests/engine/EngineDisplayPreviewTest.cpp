// The display an engine that has not run yet is shown with must be what the
// engine itself shows after its first block: tap times after tempo sync and
// wall snap, and every voice's direction and gain, motion included.
#include "DisplayPreview.h"
#include "EngineTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
using namespace orvane;

// One row of the comparison: the settings that differ between cases, while settingsFor fills in
// the rest the same way for each.
struct PreviewCase
{
    const char* name;
    // 0 plays channels, 1 taps and 2 particles, as the case names below show.
    int mode;
    LayoutKind layout;
    int motion;
    bool tempoSync;
    bool wallSnap;
    // Set in every case, but expected on the display only when mode is 2.
    int particles;
};

// Gives each tap its own values, derived from its index, so that a preview mixing up two taps or
// skipping one setting shows up as a mismatch.
EngineSettings settingsFor(const PreviewCase& c)
{
    EngineSettings s;
    s.mode = c.mode;
    s.motionType = c.motion;
    s.motionSpeed = 0.5;
    s.tempoSync = c.tempoSync;
    s.bpm = 97.0;
    s.swing = 20.0;
    s.wallSnap = c.wallSnap;
    s.roomSize = 17.0;
    s.particleCount = c.particles;
    for (int j = 0; j < numTaps; ++j)
    {
        auto& tap = s.taps[j];
        // Taps 1, 4, 7 and so on are off, which leaves gaps between the sounding ones.
        tap.on = j % 3 != 1;
        tap.time = 40.0 + 97.0 * j;
        tap.division = j % 7;
        tap.timing = j % 3;
        tap.azimuth = -170.0 + 23.0 * j;
        tap.elevation = 6.0 * j;
        tap.distance = j / 15.0;
        // Tap 5 is on but turned down to -100 dB, so a sounding tap with next to no gain is
        // compared too; tap 4 would have -6 dB.
        tap.gain = j == 5 ? -100.0 : -1.5 * j;
    }
    return s;
}

TEST(EngineDisplayPreview, MatchesWhatTheEngineShowsAfterItsFirstBlock)
{
    const PreviewCase cases[] {
        { "taps, static", 1, stereo, 0, false, false, 32 },
        { "taps, rotating, synced, snapped", 1, surround714, 1, true, true, 32 },
        { "taps, floating, snapped", 1, surround51, 5, false, true, 32 },
        { "particles, 100, float", 2, surround714, 5, false, false, 100 },
        { "particles, 7, up-down", 2, stereo, 4, true, true, 7 },
        { "channels", 0, surround51, 3, true, true, 50 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto settings = settingsFor(c);
        // Worked out from the settings, layout and sample rate alone, before any engine exists.
        const auto preview = previewDisplay(settings, c.layout, 44100.0);

        // A first block of one aim: a longer one shows the directions at
        // its last aim, where the motion has taken them since.
        DelayEngine engine;
        engine.prepare(44100.0, 64, c.layout);
        engine.setSettings(settings);
        orvane::testing::AudioBuffer buffer(channelCount(c.layout), 64);
        engine.process(buffer.pointers.data(), buffer.numChannels(), 64);
        const auto& shown = engine.display();

        EXPECT_EQ(preview.activeTaps, shown.activeTaps);
        EXPECT_EQ(preview.activeParticles, shown.activeParticles);
        EXPECT_EQ(preview.mode, shown.mode);
        EXPECT_EQ(preview.wallSnapActive, shown.wallSnapActive);
        EXPECT_EQ(preview.wetPercent, shown.wetPercent);
        for (int j = 0; j < numTaps; ++j)
        {
            // Times are compared before the skip below, so they must agree for taps that are off
            // as well. Timing 1 falls only on such taps, since both follow from j % 3 being 1.
            EXPECT_NEAR(preview.tapTimesMs[j], shown.tapTimesMs[j], 1e-9) << "tap " << j;
            EXPECT_EQ(preview.tapOn[j], shown.tapOn[j]) << "tap " << j;
            if (! shown.tapOn[j])
                continue;
            EXPECT_NEAR(preview.tapAzimuth[j], shown.tapAzimuth[j], 1e-3) << "tap " << j;
            EXPECT_NEAR(preview.tapElevation[j], shown.tapElevation[j], 1e-3) << "tap " << j;
            EXPECT_NEAR(preview.tapGain[j], shown.tapGain[j], 1e-5) << "tap " << j;
        }
        // Stops the test on a mismatch, because the loop below reads both displays up to this one
        // count.
        ASSERT_EQ(preview.particlesShown, shown.particlesShown);
        // Checked against the case itself, as two displays could agree on a wrong count; the
        // channels case asks for 50 particles and must show 0.
        EXPECT_EQ(shown.particlesShown, c.mode == 2 ? c.particles : 0);
        for (int k = 0; k < shown.particlesShown; ++k)
        {
            EXPECT_NEAR(preview.particleAzimuth[k], shown.particleAzimuth[k], 1e-3) << "particle " << k;
            EXPECT_NEAR(preview.particleElevation[k], shown.particleElevation[k], 1e-3) << "particle " << k;
            EXPECT_NEAR(preview.particleGain[k], shown.particleGain[k], 1e-5) << "particle " << k;
        }
    }
}

// The voices move with the motion from block to block; only the playing
// mode's voices are handed on.
TEST(EngineDisplayPreview, VoicesFollowTheMotionOfThePlayingModeOnly)
{
    EngineSettings s;
    s.mode = 1;
    s.motionType = motionRotateCw;
    s.motionSpeed = 2.0;
    s.taps[0].on = true;
    s.taps[0].azimuth = 10.0;
    DelayEngine engine;
    engine.prepare(48000.0, 512, surround51);
    engine.setSettings(s);
    orvane::testing::AudioBuffer buffer(6, 512);
    engine.process(buffer.pointers.data(), 6, 512);
    const float first = engine.display().tapAzimuth[0];
    // Ten more blocks of 512 samples at 48 kHz are about 107 ms of motion, in which the tap must
    // turn by more than 10 degrees.
    for (int i = 0; i < 10; ++i)
        engine.process(buffer.pointers.data(), 6, 512);
    EXPECT_TRUE(engine.display().tapOn[0]);
    EXPECT_FALSE(engine.display().tapOn[1]);
    EXPECT_GT(std::abs(engine.display().tapAzimuth[0] - first), 10.0f);
    EXPECT_EQ(engine.display().particlesShown, 0);

    // The same engine changes mode without being prepared again, and one block must be enough for
    // the display to follow. Tap 0 is still on in the settings, so tapOn has to reflect the
    // playing mode and not just the switch.
    s.mode = 2;
    engine.setSettings(s);
    engine.process(buffer.pointers.data(), 6, 512);
    EXPECT_FALSE(engine.display().tapOn[0]);
    EXPECT_EQ(engine.display().particlesShown, s.particleCount);
}
} // namespace
