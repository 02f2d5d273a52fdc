// A NaN or infinite input sample, and NaN or infinite settings, never stay in
// the feedback lines, the filters or the glides: the echoes carry on as
// though the bad value had been silence, or the setting its default.

#include "EngineTestHelpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <limits>

using namespace orvane;
using namespace orvane::testing;

namespace
{
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr LayoutKind layout = surround51;
constexpr int numChannels = 6;

// Every path that keeps state busy: repeats in every mode, air in every
// feedback path, both tone filters on the wet signal, all taps on with
// different routings, recirculating particles and moving voices.
EngineSettings busySettings(int mode)
{
    EngineSettings s;
    s.mode = mode;
    s.dryWet = 50.0;
    s.airAmount = 1.0;
    s.lowCut = 80.0;
    s.highCut = 8000.0;
    s.motionType = 1;
    s.motionSpeed = 1.0;
    for (int c = 0; c < maxChannels; ++c)
    {
        s.channels[c].time = 20.0 + 3.0 * c;
        s.channels[c].feedback = 0.7;
    }
    for (int j = 0; j < numTaps; ++j)
    {
        auto& tap = s.taps[j];
        tap.on = true;
        tap.routing = j % 6; // All, Front, Surround, Height, CH1, CH2
        tap.time = 15.0 + 2.0 * j;
        tap.feedback = 0.6;
        tap.azimuth = -180.0 + 22.5 * j;
        tap.distance = 0.5;
    }
    s.particleTime = 25.0;
    s.particleFeedback = 0.6;
    return s;
}

void expectAllFinite(const AudioBuffer& out, int skipChannel, int skipSample, const std::string& what)
{
    for (int c = 0; c < out.numChannels(); ++c)
        for (int i = 0; i < out.numSamples(); ++i)
            if (c != skipChannel || i != skipSample)
            {
                ASSERT_TRUE(std::isfinite(out[c][static_cast<std::size_t>(i)])) << what << " channel " << c << " sample " << i;
            }
}

double largestDifference(const AudioBuffer& a, const AudioBuffer& b, int from, int to, int skipChannel, int skipSample)
{
    double largest = 0.0;
    for (int c = 0; c < a.numChannels(); ++c)
        for (int i = from; i < to; ++i)
            if (c != skipChannel || i != skipSample)
                largest = std::max(largest, std::abs(static_cast<double>(a[c][static_cast<std::size_t>(i)])
                                                     - b[c][static_cast<std::size_t>(i)]));
    return largest;
}
} // namespace

TEST(EngineNonFinite, OneBadInputSampleLeavesOnlyItsOwnDrySample)
{
    // The bad sample arrives on one channel, either while the lines are still
    // silent or while echoes circulate; impulses before and after it show
    // the repeats carrying on and a later input echoing normally.
    constexpr int length = 9600;
    constexpr int badChannel = 1;
    constexpr int laterImpulse = 6000;
    DelayEngine engine; // prepared again for every run: same rate, no new memory
    struct When
    {
        const char* name;
        int firstImpulse, badSample;
    };

    for (const int mode : { 0, 1, 2 })
        for (const double bad : { notANumber, inf, -inf })
            for (const When when : { When { "into silent lines", 200, 50 }, When { "among echoes", 0, 1500 } })
            {
                const std::string what = "mode " + std::to_string(mode) + ", " + std::to_string(bad) + " " + when.name;
                auto run = [&](double badValue) {
                    AudioBuffer buffer(numChannels, length);
                    for (int c = 0; c < numChannels; ++c)
                    {
                        buffer[c][static_cast<std::size_t>(when.firstImpulse)] = 1.0f;
                        buffer[c][laterImpulse] = -1.0f;
                    }
                    buffer[badChannel][static_cast<std::size_t>(when.badSample)] = static_cast<float>(badValue);
                    prepareWith(engine, 48000.0, layout, busySettings(mode));
                    processAll(engine, buffer, 128);
                    return buffer;
                };
                const auto out = run(bad);
                const auto reference = run(0.0);

                EXPECT_FALSE(std::isfinite(out[badChannel][static_cast<std::size_t>(when.badSample)]))
                    << what << ": the dry path passes the input as it is";
                expectAllFinite(out, badChannel, when.badSample, what);

                const double before = largestDifference(out, reference, 0, when.badSample, -1, -1);
                const double after = largestDifference(out, reference, when.badSample, length, badChannel, when.badSample);
                EXPECT_EQ(before, 0.0) << what;
                if (when.firstImpulse > when.badSample)
                {
                    EXPECT_EQ(after, 0.0) << what << ": into silent lines, 0 is written either way";
                }
                else
                {
                    // Among echoes, the one repeat sample the loop lost
                    // leaves a small, fading difference.
                    EXPECT_LT(after, 0.05) << what;
                    EXPECT_LT(largestDifference(out, reference, laterImpulse, length, -1, -1), 1e-3) << what;
                }
            }
}

TEST(EngineNonFinite, AnInfiniteInputSampleReadsAsTheLoudestFloatOnTheMeters)
{
    DelayEngine engine;
    prepareWith(engine, 48000.0, layout, busySettings(0));
    AudioBuffer buffer(numChannels, 256);
    buffer[0][10] = static_cast<float>(inf);
    buffer[1][10] = static_cast<float>(notANumber);
    buffer[2][10] = 0.5f;
    processAll(engine, buffer, 256);

    const auto& d = engine.display();
    const double loudest = 20.0 * std::log10(static_cast<double>(std::numeric_limits<float>::max()));
    EXPECT_NEAR(d.inputPeakDb[0], loudest, 1e-3);
    EXPECT_NEAR(d.outputPeakDb[0], loudest, 1e-3);
    EXPECT_EQ(d.inputPeakDb[1], EngineDisplay::silentDb) << "a NaN is no level at all";
    EXPECT_NEAR(d.inputPeakDb[2], -6.02, 0.01);
    for (float v : { d.totalWetDb, d.wetPeakDb[0], d.wetShare[0] })
        EXPECT_TRUE(std::isfinite(v));
}

TEST(EngineNonFinite, ANonFiniteSettingPlaysAsItsDefault)
{
    // Each number of the settings in turn goes NaN or infinite for a stretch
    // in the middle of playing, then comes back: the output is exactly that
    // of the default value in its place, so nothing non-finite reaches a
    // line or a glide, and nothing of it stays.
    struct Field
    {
        const char* name;
        std::function<double&(EngineSettings&)> get;
    };
#define ORVANE_FIELD(path) Field { #path, [](EngineSettings& s) -> double& { return s.path; } }
    const Field fields[] = {
        ORVANE_FIELD(roomSize),          ORVANE_FIELD(channels[1].time),    ORVANE_FIELD(channels[1].gain),
        ORVANE_FIELD(channels[1].feedback), ORVANE_FIELD(taps[2].time),     ORVANE_FIELD(taps[2].gain),
        ORVANE_FIELD(taps[2].feedback),  ORVANE_FIELD(taps[2].azimuth),     ORVANE_FIELD(taps[2].elevation),
        ORVANE_FIELD(taps[2].distance),  ORVANE_FIELD(particleTime),        ORVANE_FIELD(particleGain),
        ORVANE_FIELD(particleFeedback),  ORVANE_FIELD(particleAzimuth),     ORVANE_FIELD(particleElevation),
        ORVANE_FIELD(particleTimeDiv),   ORVANE_FIELD(particleGainDiv),     ORVANE_FIELD(particlePanDiv),
        ORVANE_FIELD(particleDistance),  ORVANE_FIELD(motionSpeed),         ORVANE_FIELD(bpm),
        ORVANE_FIELD(swing),             ORVANE_FIELD(dryWet),              ORVANE_FIELD(outputGain),
        ORVANE_FIELD(airAmount),         ORVANE_FIELD(lowCut),              ORVANE_FIELD(highCut),
    };
#undef ORVANE_FIELD

    constexpr int blockSize = 256;
    constexpr int numBlocks = 24; // settings bad in blocks 8 to 15
    DelayEngine engine;
    const auto play = [&](const EngineSettings& good, const EngineSettings& changed) {
        AudioBuffer buffer(numChannels, blockSize * numBlocks);
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < buffer.numSamples(); i += 700)
                buffer[c][static_cast<std::size_t>(i + 31 * c)] = 1.0f;
        prepareWith(engine, 16000.0, layout, good);
        for (int b = 0; b < numBlocks; ++b)
        {
            engine.setSettings(b >= 8 && b < 16 ? changed : good);
            auto p = buffer.at(b * blockSize);
            engine.process(p.data(), numChannels, blockSize);
        }
        return buffer;
    };

    const EngineSettings defaults;
    for (const bool tempoAndWalls : { false, true })
        for (const int mode : { 0, 1, 2 })
        {
            EngineSettings good = busySettings(mode);
            good.tempoSync = tempoAndWalls;
            good.wallSnap = tempoAndWalls;
            good.dopplerFree = tempoAndWalls;
            for (const Field& field : fields)
            {
                // The good settings differ from the defaults in most fields,
                // so the stretch with the default is a real change.
                EngineSettings asDefault = good;
                field.get(asDefault) = field.get(const_cast<EngineSettings&>(defaults));
                const auto reference = play(good, asDefault);
                for (const double bad : { notANumber, inf, -inf })
                {
                    EngineSettings broken = good;
                    field.get(broken) = bad;
                    const auto out = play(good, broken);
                    ASSERT_TRUE(out.data == reference.data)
                        << field.name << " = " << bad << ", mode " << mode << ", tempo and walls " << tempoAndWalls;
                }
            }
        }
}

TEST(EngineNonFinite, IntegersFarOutOfRangeStayHarmless)
{
    // Counts, indices and choices are clamped where they are used; the
    // extremes of int must neither crash nor bring non-finite output.
    DelayEngine engine;
    for (const int extreme : { INT_MIN, -1, 1000, INT_MAX })
        for (const int mode : { 0, 1, 2, extreme })
        {
            EngineSettings s = busySettings(mode);
            s.particleCount = extreme;
            s.particlePattern = extreme;
            s.particleDistribution = extreme;
            s.motionType = extreme;
            s.tempoSync = true;
            for (auto& ch : s.channels)
            {
                ch.division = extreme;
                ch.timing = extreme;
            }
            for (auto& tap : s.taps)
            {
                tap.routing = extreme;
                tap.division = extreme;
                tap.timing = extreme;
            }
            prepareWith(engine, 16000.0, layout, s);
            AudioBuffer buffer(numChannels, 4096);
            for (int c = 0; c < numChannels; ++c)
                buffer[c][0] = 1.0f;
            processAll(engine, buffer, 512);
            expectAllFinite(buffer, -1, -1, "int " + std::to_string(extreme) + ", mode " + std::to_string(mode));
        }
}
