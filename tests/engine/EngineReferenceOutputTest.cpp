// The engine's output for a fixed set of cases, compared sample for sample
// with renders of the engine before its speed work, kept in tests/engine/data.
// Any optimisation must leave every case within -100 dBFS of the reference:
// the vector paths work in single precision and may change the rounding,
// never the sound.
//
// To re-record the references after an intended change of sound, run the test
// with ORVANE_RECORD_REFERENCES=1 and explain the change in the commit.
#include "EngineTestHelpers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>

namespace orvane::testing
{
namespace
{
constexpr double rate = 48000.0;
// 62.5 ms, enough for the short delays below to sound and for settings to change midway. The
// reference files hold this many samples per channel, so changing it means recording them again.
constexpr int length = 3000;
// -100 dBFS as a linear amplitude, 0.00001.
const double tolerance = std::pow(10.0, -100.0 / 20.0);

// One render to compare: a layout, a block size, starting settings and a script of changes. The
// settings come from a function, so each render starts from a newly built set.
struct ReferenceCase
{
    // Serves as the reference file's name and as the test's suffix, so it must be unique and keep
    // to letters, digits and underscores, as GoogleTest requires.
    const char* name;
    LayoutKind layout;
    int blockSize;
    std::function<EngineSettings()> settings;
    // Called before the block that starts at `sample`; may change settings.
    std::function<void(EngineSettings&, int sample)> change;
};

// Test listings and failures name the case instead of dumping its bytes.
void PrintTo(const ReferenceCase& rc, std::ostream* os) { *os << rc.name; }

// Decaying noise bursts, a different one on every channel.
void fillInput(AudioBuffer& buffer)
{
    // Written out here instead of taken from a library so the input is the same on all platforms.
    // The references depend on it: another seed, constant or loop order changes every case.
    unsigned seed = 12345u;
    for (int c = 0; c < buffer.numChannels(); ++c)
        for (int i = 0; i < buffer.numSamples(); ++i)
        {
            // Relies on unsigned wraparound, and runs on from one channel to the next without
            // reseeding.
            seed = seed * 1664525u + 1013904223u;
            // The top 24 of 32 bits divided by 2^24, less a half, giving values from -0.5 up to
            // but not including 0.5.
            const double noise = static_cast<double>(seed >> 8) / 16777216.0 - 0.5;
            // Bursts restart every 700 samples, shifted by 137 per channel. Channel 1 begins at
            // phase 137, already down to about 0.22 of full level, and restarts at sample 563.
            const int phase = (i + 137 * c) % 700;
            buffer[c][static_cast<std::size_t>(i)] = static_cast<float>(noise * std::exp(-phase / 90.0));
        }
}

EngineSettings channelCase()
{
    EngineSettings s;
    for (int c = 0; c < maxChannels; ++c)
    {
        // From 3 ms on the first channel to 32.7 ms on the twelfth, about 1570 samples, so echoes
        // fall inside the render. Many lie between samples, such as 5.7 ms at 273.6.
        s.channels[c].time = 3.0 + 2.7 * c;
        s.channels[c].feedback = 0.2 + 0.05 * c;
        s.channels[c].gain = -1.5 * c;
    }
    s.channels[3].active = false;
    s.dryWet = 60.0;
    s.airAmount = 0.7;
    s.lowCut = 180.0;
    s.highCut = 9000.0;
    return s;
}

EngineSettings tapCase(bool dopplerFree)
{
    // Builds on the channel case to keep its dry/wet mix, air amount and high cut; the mode and
    // the low cut are replaced below.
    EngineSettings s = channelCase();
    s.mode = 1;
    s.dopplerFree = dopplerFree;
    s.lowCut = 20.0;
    for (int j = 0; j < numTaps; ++j)
    {
        auto& t = s.taps[j];
        // The on switch, routing, feedback and elevation repeat with different periods (5, 6, 4
        // and 3), so neighbouring taps combine them differently. Taps 4, 9 and 14 start off.
        t.on = j % 5 != 4;
        t.routing = j % 6;
        t.time = 2.0 + 2.3 * j;
        t.gain = -2.0 - 0.5 * j;
        t.feedback = 0.1 * (j % 4);
        t.azimuth = -170.0 + 21.0 * j;
        t.elevation = (j % 3) * 25.0;
        t.distance = 0.1 + 0.05 * j;
    }
    s.motionType = motionFloat;
    s.motionSpeed = 2.5;
    return s;
}

EngineSettings particleCase(int count, int motion, bool dopplerFree)
{
    // Fields not set here keep their defaults, so a changed default in EngineSettings can change
    // these renders too.
    EngineSettings s;
    s.mode = 2;
    s.dopplerFree = dopplerFree;
    s.particleCount = count;
    s.particleTime = 25.0;
    s.particleTimeDiv = 0.8;
    s.particleFeedback = 0.4;
    s.particlePattern = patternSoundscape3D;
    s.motionType = motion;
    s.motionSpeed = 3.0;
    s.dryWet = 70.0;
    s.airAmount = 0.6;
    s.highCut = 12000.0;
    return s;
}

const ReferenceCase cases[] = {
    { "channels_stereo", stereo, 64, channelCase,
      [](EngineSettings& s, int at) {
          // The script sees block starts, not single samples: with blocks of 64 the first start at
          // or past 1500 is 1536.
          if (at >= 1500)
              s.channels[0].time = 11.0; // a glide mid-stream
      } },
    { "channels_714_sync_wallsnap", surround714, 100,
      [] {
          EngineSettings s = channelCase();
          s.tempoSync = true;
          s.bpm = 2400.0;
          for (int c = 0; c < maxChannels; ++c)
              s.channels[c].division = c % 4;
          s.wallSnap = true;
          s.roomSize = 4.0;
          s.outputGain = -3.0;
          return s;
      },
      [](EngineSettings& s, int at) { s.bpm = at < 1200 ? 2400.0 : 3000.0; } },
    { "taps_51_float", surround51, 32, [] { return tapCase(false); },
      [](EngineSettings& s, int at) {
          if (at >= 2000)
              s.taps[2].time = 20.0;
      } },
    { "taps_714_dopplerfree", surround714, 64, [] { return tapCase(true); },
      [](EngineSettings& s, int at) {
          // Runs before the first block too, so this tap starts at 4 ms and not at the 2 ms of
          // tapCase. It jumps to 14 ms at 1024 and back to 9 ms at 2048.
          s.taps[0].time = at < 1000 ? 4.0 : (at < 2000 ? 14.0 : 9.0);
          // Tap 5 is on in tapCase but is held off here until the block at 1536, which covers
          // switching on mid-stream.
          s.taps[5].on = at >= 1500;
      } },
    { "particles32_stereo_rotate", stereo, 64, [] { return particleCase(32, motionRotateCw, false); },
      [](EngineSettings& s, int at) { s.particleTime = at < 1500 ? 25.0 : 18.0; } },
    { "particles100_714_float_changing", surround714, 64,
      [] { return particleCase(100, motionFloat, false); },
      [](EngineSettings& s, int at) {
          // Integer division makes a staircase: 2 ms more every 256 samples, or four blocks, from
          // 15 ms up to 37 ms in the last block.
          s.particleTime = 15.0 + (at / 256) * 2.0;
          s.particleCount = at < 2000 ? 100 : 60;
      } },
    { "particles100_714_dopplerfree_changing", surround714, 64,
      [] { return particleCase(100, motionRandom, true); },
      [](EngineSettings& s, int at) {
          s.particleTime = 15.0 + (at / 512) * 3.0;
          // Steps every 640 samples against 512 for the time, so the two mostly change in
          // different blocks.
          s.particleTimeDiv = 0.3 + (at / 640) * 0.1;
          s.particleCount = at < 1800 ? 100 : 70;
      } },
    { "particles50_51_updown", surround51, 512, [] { return particleCase(50, motionUpDown, false); },
      [](EngineSettings&, int) {} },
};

// Fresh engine, settings and input for each call, so a case does not depend on those run before
// it. Audio is processed in place, and the returned buffer is the output.
AudioBuffer render(const ReferenceCase& rc)
{
    DelayEngine engine;
    EngineSettings settings = rc.settings();
    engine.prepare(rate, rc.blockSize, rc.layout);
    AudioBuffer buffer(channelCount(rc.layout), length);
    fillInput(buffer);
    for (int start = 0; start < length; start += rc.blockSize)
    {
        // Before setSettings, so that a scripted change already applies to the block starting
        // here.
        rc.change(settings, start);
        engine.setSettings(settings);
        // The last block may be short: 56 samples with blocks of 64, 440 with blocks of 512.
        const int n = std::min(rc.blockSize, length - start);
        auto p = buffer.at(start);
        engine.process(p.data(), buffer.numChannels(), n);
    }
    return buffer;
}

std::string referencePath(const ReferenceCase& rc)
{
    return std::string(ORVANE_ENGINE_TEST_DATA) + "/" + rc.name + ".f32";
}

class EngineReferenceOutput : public ::testing::TestWithParam<ReferenceCase>
{
};

TEST_P(EngineReferenceOutput, matchesTheRecordedRender)
{
    const ReferenceCase& rc = GetParam();
    AudioBuffer out = render(rc);
    const std::string path = referencePath(rc);

    // The presence of the variable is what counts; setting it to 0 records as well.
    if (std::getenv("ORVANE_RECORD_REFERENCES") != nullptr)
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        // Raw floats without a header, one whole channel after another. The comparison below
        // indexes by c * length + i and depends on this order.
        for (int c = 0; c < out.numChannels(); ++c)
            std::fwrite(out[c].data(), sizeof(float), out[c].size(), f);
        std::fclose(f);
        // Leaves the test here, so a new recording shows as skipped and is not passed by comparing
        // it with itself.
        GTEST_SKIP() << "recorded " << path;
    }

    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr) << "missing reference " << path;
    std::vector<float> reference(static_cast<std::size_t>(out.numChannels() * length));
    const std::size_t got = std::fread(reference.data(), sizeof(float), reference.size(), f);
    std::fclose(f);
    // A file recorded with fewer channels or a shorter length stops here instead of being compared
    // against the zeros left in the vector.
    ASSERT_EQ(got, reference.size());

    double worst = 0.0;
    int worstChannel = -1, worstSample = -1;
    double energy = 0.0;
    for (int c = 0; c < out.numChannels(); ++c)
        for (int i = 0; i < length; ++i)
        {
            const double r = reference[static_cast<std::size_t>(c * length + i)];
            const double d = std::abs(static_cast<double>(out[c][static_cast<std::size_t>(i)]) - r);
            energy += r * r;
            // Strictly greater, so the failure message names the first place where the largest
            // difference occurs.
            if (d > worst)
            {
                worst = d;
                worstChannel = c;
                worstSample = i;
            }
        }
    // Measured on the reference, so a silent recording cannot pass by matching a silent render.
    EXPECT_GT(energy, 1.0) << "the case renders (near) silence and proves nothing";
    EXPECT_LE(worst, tolerance) << "channel " << worstChannel << " sample " << worstSample;
}

INSTANTIATE_TEST_SUITE_P(Cases, EngineReferenceOutput, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<ReferenceCase>& reference) {
                             return std::string(reference.param.name);
                         });

} // namespace
} // namespace orvane::testing
