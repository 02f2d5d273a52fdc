/*
 * Turns the live parameter values into the plain settings struct the engine runs on. The
 * constructor looks up each id once and keeps pointers to the tree's atomics, so building the
 * struct needs only loads, no lookups by string. One shared listener counts parameter changes. A
 * block asks valuesChanged() first and calls make() only on true; since asking also marks the
 * changes as seen, a true answer must be followed by make(), or the engine keeps its old settings.
 */
#include "SettingsSnapshot.h"

namespace
{
using Value = const std::atomic<float>*;

// A missing parameter reads as 0.
float read(Value v) noexcept { return v != nullptr ? v->load(std::memory_order_relaxed) : 0.0f; }
bool switchOn(Value v) noexcept { return read(v) > 0.5f; }
double asIs(Value v) noexcept { return (double) read(v); }
// Percent to fraction: 35 becomes 0.35.
double percent(Value v) noexcept { return (double) read(v) * 0.01; }
// Cuts toward zero, so 2.9999 gives 2; it relies on the stored value being snapped to a whole
// number.
int truncated(Value v) noexcept { return (int) read(v); }
// Takes the highest legal index, not the number of choices: with last = 2, a value of 7 gives 2
// and -1 gives 0.
int choiceIndex(Value v, int last) noexcept { return juce::jlimit(0, last, (int) read(v)); }

// Every parameter of the tree, by id.
template <typename Visit>
void forEachParameterId(juce::AudioProcessorValueTreeState& tree, Visit visit)
{
    // Parameters without a ranged type are skipped. Constructor and destructor share this walk, so
    // what is added is also removed.
    for (auto* parameter : tree.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter))
            visit(ranged->paramID);
}
} // namespace

SettingsSnapshot::SettingsSnapshot(juce::AudioProcessorValueTreeState& treeToRead) : tree(treeToRead)
{
    // Gives null for an id the tree does not know, which the readers above turn into 0 or off.
    auto value = [this](const char* id) -> Value { return tree.getRawParameterValue(id); };

    mode = value("mode");
    linkAll = value("linkAll");
    lfeBypass = value("lfeBypass");
    // Fields are stored at their enum value, which is how make() finds them again.
    for (int c = 0; c < ParamIds::numChannels; ++c)
        for (int f = 0; f < ParamIds::numChannelFields; ++f)
            channels[c].fields[f] = value(ParamIds::channelId(c, (ParamIds::ChannelField) f));
    for (int t = 0; t < ParamIds::numTaps; ++t)
        for (int f = 0; f < ParamIds::numTapFields; ++f)
            taps[t].fields[f] = value(ParamIds::tapId(t, (ParamIds::TapField) f));
    particleCount = value("particleCount");
    particlePattern = value("particlePattern");
    particleDistribution = value("particleDistribution");
    particleTime = value("particleTime");
    particleGain = value("particleGain");
    particleFeedback = value("particleFeedback");
    particleTimeDiv = value("particleTimeDiv");
    particleGainDiv = value("particleGainDiv");
    particlePanDiv = value("particlePanDiv");
    particleDistance = value("particleDistance");
    particleAzimuth = value("particleAzimuth");
    particleElevation = value("particleElevation");
    motionType = value("motionType");
    motionSpeed = value("motionSpeed");
    tempoSync = value("tempoSync");
    bpm = value("bpm");
    swing = value("swing");
    dryWet = value("dryWet");
    outputGain = value("outputGain");
    kill = value("kill");
    dopplerFree = value("dopplerFree");
    wallSnap = value("wallSnap");
    roomSize = value("roomSize");
    bypass = value("bypass");
    airAmount = value("airAmount");
    lowCut = value("lowCut");
    highCut = value("highCut");
    output = value("output");

    forEachParameterId(tree, [this](const juce::String& id) { tree.addParameterListener(id, &changes); });
}

// The tree must still exist here; the processor declares its parameters before the snapshot, so
// the snapshot is destroyed first.
SettingsSnapshot::~SettingsSnapshot()
{
    forEachParameterId(tree, [this](const juce::String& id) { tree.removeParameterListener(id, &changes); });
}

bool SettingsSnapshot::valuesChanged() noexcept
{
    // A change counted after this load is seen on the next block.
    const unsigned count = changes.count.load(std::memory_order_acquire);
    // Until the first call has set known, the answer is true whatever the count. After that,
    // several edits between two blocks cost one rebuild.
    if (known && count == seenChanges)
        return false;
    seenChanges = count;
    known = true;
    return true;
}

// Each value is loaded on its own without a lock, so edits arriving meanwhile may be partly
// included; their count triggers another rebuild.
orvane::EngineSettings SettingsSnapshot::make() const noexcept
{
    using CF = ParamIds::ChannelField;
    using TF = ParamIds::TapField;
    orvane::EngineSettings s;

    s.mode = choiceIndex(mode, 2);
    for (int c = 0; c < ParamIds::numChannels; ++c)
    {
        const auto& f = channels[c].fields;
        auto& ch = s.channels[c];
        ch.time = asIs(f[(int) CF::Time]);
        ch.gain = asIs(f[(int) CF::Gain]);
        ch.feedback = percent(f[(int) CF::Feedback]);
        // Unlike timing below, the division is not clamped here, so its range rests on the
        // parameter.
        ch.division = truncated(f[(int) CF::Division]);
        ch.timing = choiceIndex(f[(int) CF::Timing], 2);
        ch.active = switchOn(f[(int) CF::Active]);
    }
    s.linkAll = switchOn(linkAll);
    s.lfeBypass = switchOn(lfeBypass);
    for (int t = 0; t < ParamIds::numTaps; ++t)
    {
        const auto& f = taps[t].fields;
        auto& tap = s.taps[t];
        tap.on = switchOn(f[(int) TF::On]);
        tap.routing = truncated(f[(int) TF::Routing]);
        tap.time = asIs(f[(int) TF::Time]);
        tap.division = truncated(f[(int) TF::Division]);
        tap.timing = choiceIndex(f[(int) TF::Timing], 2);
        tap.gain = asIs(f[(int) TF::Gain]);
        tap.feedback = percent(f[(int) TF::Feedback]);
        tap.azimuth = asIs(f[(int) TF::Azimuth]);
        tap.elevation = asIs(f[(int) TF::Elevation]);
        // A preset's tap distance of 20 reaches the engine as 0.2.
        tap.distance = percent(f[(int) TF::Distance]);
    }
    // Held to 1..100, so a count of 0 or a missing parameter still gives one particle.
    s.particleCount = particleCount != nullptr ? juce::jlimit(1, 100, truncated(particleCount)) : 1;
    s.particlePattern = choiceIndex(particlePattern, 3);
    s.particleDistribution = choiceIndex(particleDistribution, 1);
    s.particleTime = asIs(particleTime);
    s.particleGain = asIs(particleGain);
    s.particleFeedback = percent(particleFeedback);
    // The time spread becomes a fraction, while the gain and pan spreads below keep the
    // parameter's own unit.
    s.particleTimeDiv = percent(particleTimeDiv);
    s.particleGainDiv = asIs(particleGainDiv);
    s.particlePanDiv = asIs(particlePanDiv);
    s.particleDistance = percent(particleDistance);
    s.particleAzimuth = asIs(particleAzimuth);
    s.particleElevation = asIs(particleElevation);
    s.motionType = choiceIndex(motionType, 5);
    s.motionSpeed = asIs(motionSpeed);
    s.tempoSync = switchOn(tempoSync);
    s.bpm = asIs(bpm);
    s.swing = asIs(swing);
    s.dryWet = asIs(dryWet);
    s.outputGain = asIs(outputGain);
    s.kill = switchOn(kill);
    s.dopplerFree = switchOn(dopplerFree);
    s.wallSnap = switchOn(wallSnap);
    s.roomSize = asIs(roomSize);
    s.bypass = switchOn(bypass);
    s.airAmount = percent(airAmount);
    s.lowCut = asIs(lowCut);
    s.highCut = asIs(highCut);
    // The two-way choice becomes a flag: index 1 is headphones, and a missing parameter reads as
    // false.
    s.headphones = choiceIndex(output, 1) == 1;
    return s;
}
