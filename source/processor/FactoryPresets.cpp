/*
 * Builds the factory sounds as plain value records and hands out one shared, read-only list. Each
 * record starts in basePreset with the settings common to the three modes, then passes by value
 * through withChannels, withTaps or withParticles, which fills in the part its own mode uses. A
 * preset's position in the list is its number, so the order here must match presetChoiceNames(),
 * whose extra last entry has no record.
 */
#include "FactoryPresets.h"

#include <cstddef>
#include <initializer_list>

using std::size_t;

namespace
{
struct TapPlacement
{
    // One row of a tap list: milliseconds, then two angles in degrees, in the order the braces in
    // the table give them.
    float time, azimuth, elevation;
};

FactoryPreset basePreset(const char* name, int mode, float dryWet, float air, float lowCut, float highCut,
                         int motionType, float motionSpeed)
{
    FactoryPreset p;
    p.name = name;
    p.mode = mode;
    p.dryWet = dryWet;
    p.airAmount = air;
    p.lowCut = lowCut;
    p.highCut = highCut;
    p.motionType = motionType;
    p.motionSpeed = motionSpeed;
    // Filled even for presets of another mode: twelve channels from 300 to 575 ms, the same ramp
    // as the parameter defaults.
    for (size_t i = 0; i < p.channelTimes.size(); ++i)
        p.channelTimes[i] = 300.0f + 25.0f * (float) i;
    // Sixteen taps from 250 to 2125 ms; withTaps overwrites only those it lists.
    for (size_t i = 0; i < p.tapTimes.size(); ++i)
        p.tapTimes[i] = 250.0f + 125.0f * (float) i;
    return p;
}

FactoryPreset withChannels(FactoryPreset p, std::array<float, 12> times, float gain, float feedback)
{
    p.channelTimes = times;
    p.channelGain = gain;
    p.channelFeedback = feedback;
    return p;
}

// The list may hold at most 16 placements, the size of the tap arrays, since each is written
// straight to its index. Up-Down Bounce lists three, so tapCount becomes 3 and index 3 keeps its
// 625 ms and zero angles.
FactoryPreset withTaps(FactoryPreset p, float feedback, std::initializer_list<TapPlacement> taps)
{
    p.tapGain = -6.0f;
    p.tapFeedback = feedback;
    p.tapCount = (int) taps.size();
    size_t i = 0;
    for (const auto& t : taps)
    {
        p.tapTimes[i] = t.time;
        p.tapAzimuths[i] = t.azimuth;
        p.tapElevations[i] = t.elevation;
        ++i;
    }
    return p;
}

// The arguments follow the bare numbers in the table: 48, 0, 0, 400 for Particle Halo are count,
// pattern, distribution and time.
FactoryPreset withParticles(FactoryPreset p, int count, int pattern, int distribution, float time, float gain,
                            float feedback, float timeDiv, float gainDiv, float panDiv, float distance)
{
    p.particleCount = count;
    p.particlePattern = pattern;
    p.particleDistribution = distribution;
    p.particleTime = time;
    p.particleGain = gain;
    p.particleFeedback = feedback;
    p.particleTimeDiv = timeDiv;
    p.particleGainDiv = gainDiv;
    p.particlePanDiv = panDiv;
    p.particleDistance = distance;
    return p;
}

std::vector<FactoryPreset> buildPresets()
{
    // Indices into modeChoiceNames() and motionTypeNames(); upDown is 4 because "Random" sits at
    // 3. Reordering either list changes what the presets select.
    constexpr int channels = 0, taps = 1, particles = 2;
    constexpr int still = 0, rotateCw = 1, rotateCcw = 2, upDown = 4;
    std::array<float, 12> allAt1000;
    allAt1000.fill(1000.0f);

    return {
        withChannels(basePreset("Wide Stereo Echo", channels, 40, 40, 20, 20000, still, 0.08f),
                     { 375, 400, 425, 450, 475, 500, 525, 550, 575, 600, 625, 650 }, -3, 35),
        withTaps(basePreset("VUZUR Tap Cloud", taps, 45, 50, 20, 16000, still, 0.08f), 25,
                 { { 180, 0, 45 }, { 240, -45, 30 }, { 300, 45, 30 }, { 360, -135, 45 },
                   { 420, 135, 45 }, { 480, -90, 20 }, { 540, 90, 20 }, { 620, 180, 10 } }),
        withParticles(basePreset("Particle Halo", particles, 50, 45, 20, 20000, still, 0.08f),
                      48, 0, 0, 400, -6, 30, 40, 8, 90, 50),
        withTaps(basePreset("Rotating Cathedral", taps, 50, 75, 40, 8000, rotateCw, 0.05f), 40,
                 { { 900, -45, 45 }, { 1200, 45, 45 }, { 1500, -135, 45 }, { 1800, 135, 45 } }),
        withTaps(basePreset("Up-Down Bounce", taps, 45, 30, 20, 20000, upDown, 0.35f), 30,
                 { { 220, -30, 20 }, { 330, 30, 20 }, { 440, 0, 60 } }),
        withParticles(basePreset("Distant Rain", particles, 55, 90, 60, 6000, still, 0.08f),
                      96, 3, 1, 700, -6, 45, 60, 12, 140, 90),
        withChannels(basePreset("Tight Doubler", channels, 45, 10, 20, 18000, still, 0.08f),
                     { 25, 40, 25, 40, 25, 40, 25, 40, 25, 40, 25, 40 }, -3, 0),
        withChannels(basePreset("Sub Drone Delay", channels, 60, 60, 40, 2000, still, 0.08f), allAt1000, -3, 60),
        withTaps(basePreset("Quad Orbit", taps, 50, 50, 20, 20000, rotateCcw, 0.12f), 35,
                 { { 500, 0, 0 }, { 500, 90, 0 }, { 500, 180, 0 }, { 500, -90, 0 } }),
        withTaps(basePreset("7.1.4 Slap Wall", taps, 35, 25, 20, 18000, still, 0.08f), 10,
                 { { 60, -165, 45 }, { 120, -135, 0 }, { 60, -105, 45 }, { 120, -75, 0 },
                   { 60, -45, 45 }, { 120, -15, 0 }, { 60, 15, 45 }, { 120, 45, 0 },
                   { 60, 75, 45 }, { 120, 105, 0 }, { 60, 135, 45 }, { 120, 165, 0 } }),
    };
}
} // namespace

const std::vector<FactoryPreset>& factoryPresets()
{
    // The first call builds and allocates the list, and C++ guards that step against concurrent
    // callers. Later calls return the same vector.
    static const std::vector<FactoryPreset> presets = buildPresets();
    return presets;
}
