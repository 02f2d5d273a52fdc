// The processor's factory-preset operations and its message-thread timer:
// apply a newly selected preset, fall back to "Custom" once the parameters
// leave it, and keep the channel times linked.
#include "FactoryPresets.h"
#include "ParamIds.h"
#include "PluginProcessor.h"

namespace
{
constexpr int customPresetIndex = 10;

bool near(float a, float b, float tolerance) { return std::abs(a - b) <= tolerance; }
} // namespace

void ZellwinOrvaneTavrineProcessor::setParameterPlain(const juce::String& id, float plainValue)
{
    auto* parameter = parameters.getParameter(id);
    if (parameter == nullptr)
        return;
    const auto& range = parameter->getNormalisableRange();
    const float clamped = plainValue < range.start ? range.start : std::min(plainValue, range.end);
    const float normalised = range.convertTo0to1(range.snapToLegalValue(clamped));
    if (std::abs(parameter->getValue() - normalised) > 1.0e-6f)
        parameter->setValueNotifyingHost(normalised);
}

void ZellwinOrvaneTavrineProcessor::applyFactoryPreset(int index)
{
    const auto& presets = factoryPresets();
    if (index < 0 || index >= (int) presets.size())
        return;
    const FactoryPreset p = presets[(size_t) index];
    applyingPreset.exchange(true);

    setParameterPlain("mode", (float) p.mode);
    setParameterPlain("dryWet", p.dryWet);
    setParameterPlain("airAmount", p.airAmount);
    setParameterPlain("lowCut", p.lowCut);
    setParameterPlain("highCut", p.highCut);
    setParameterPlain("motionType", (float) p.motionType);
    setParameterPlain("motionSpeed", p.motionSpeed);
    setParameterPlain("tempoSync", p.tempoSync ? 1.0f : 0.0f);

    using CF = ParamIds::ChannelField;
    using TF = ParamIds::TapField;
    if (p.mode == 0)
    {
        for (int c = 0; c < ParamIds::numChannels; ++c)
        {
            setParameterPlain(ParamIds::channelId(c, CF::Time), p.channelTimes[(size_t) c]);
            setParameterPlain(ParamIds::channelId(c, CF::Gain), p.channelGain);
            setParameterPlain(ParamIds::channelId(c, CF::Feedback), p.channelFeedback);
            setParameterPlain(ParamIds::channelId(c, CF::Active), 1.0f);
        }
    }
    else if (p.mode == 1)
    {
        for (int t = 0; t < ParamIds::numTaps; ++t)
        {
            const bool on = t < p.tapCount;
            setParameterPlain(ParamIds::tapId(t, TF::On), on ? 1.0f : 0.0f);
            if (! on)
                continue; // switched-off taps keep their placement for later
            setParameterPlain(ParamIds::tapId(t, TF::Routing), 0.0f);
            setParameterPlain(ParamIds::tapId(t, TF::Time), p.tapTimes[(size_t) t]);
            setParameterPlain(ParamIds::tapId(t, TF::Gain), p.tapGain);
            setParameterPlain(ParamIds::tapId(t, TF::Feedback), p.tapFeedback);
            setParameterPlain(ParamIds::tapId(t, TF::Azimuth), p.tapAzimuths[(size_t) t]);
            setParameterPlain(ParamIds::tapId(t, TF::Elevation), p.tapElevations[(size_t) t]);
            setParameterPlain(ParamIds::tapId(t, TF::Distance), 20.0f);
        }
    }
    else
    {
        setParameterPlain("particleCount", (float) p.particleCount);
        setParameterPlain("particlePattern", (float) p.particlePattern);
        setParameterPlain("particleDistribution", (float) p.particleDistribution);
        setParameterPlain("particleTime", p.particleTime);
        setParameterPlain("particleGain", p.particleGain);
        setParameterPlain("particleFeedback", p.particleFeedback);
        setParameterPlain("particleTimeDiv", p.particleTimeDiv);
        setParameterPlain("particleGainDiv", p.particleGainDiv);
        setParameterPlain("particlePanDiv", p.particlePanDiv);
        setParameterPlain("particleDistance", p.particleDistance);
    }

    // A channel preset's twelve times are deliberate: link-all must not
    // overwrite them with channel 1's on the next tick.
    lastLinkTime = parameterValue("ch1Time");
    applyingPreset.store(false);
}

bool ZellwinOrvaneTavrineProcessor::matchesFactoryPreset(int index) const
{
    const auto& presets = factoryPresets();
    if (index < 0 || index >= (int) presets.size())
        return true;
    const auto& p = presets[(size_t) index];

    if ((int) parameterValue("mode") != p.mode)
        return false;
    if (! near(parameterValue("dryWet"), p.dryWet, 0.3f) || ! near(parameterValue("airAmount"), p.airAmount, 0.5f)
        || ! near(parameterValue("motionType"), (float) p.motionType, 0.1f))
        return false;

    using CF = ParamIds::ChannelField;
    using TF = ParamIds::TapField;
    if (p.mode == 0)
    {
        for (int c = 0; c < ParamIds::numChannels; ++c)
            if (! near(parameterValue(ParamIds::channelId(c, CF::Time)), p.channelTimes[(size_t) c], 0.6f))
                return false;
        return true;
    }
    if (p.mode == 1)
    {
        for (int t = 0; t < ParamIds::numTaps; ++t)
        {
            const bool on = parameterValue(ParamIds::tapId(t, TF::On)) > 0.5f;
            if (on != (t < p.tapCount))
                return false;
            if (on && ! near(parameterValue(ParamIds::tapId(t, TF::Azimuth)), p.tapAzimuths[(size_t) t], 0.6f))
                return false;
        }
        return true;
    }
    return (int) parameterValue("particleCount") == p.particleCount
           && near(parameterValue("particleTime"), p.particleTime, 0.6f);
}

void ZellwinOrvaneTavrineProcessor::timerCallback()
{
    publishDisplayWhileIdle();
    const juce::ScopedLock lock(watcherLock);
    if (applyingPreset.load())
        return;

    const int k = (int) parameterValue("preset");
    const int presetCount = (int) factoryPresets().size();
    if (k != lastPresetIndex)
    {
        lastPresetIndex = k;
        if (k >= 0 && k < presetCount)
            applyFactoryPreset(k);
    }
    else if (k >= 0 && k < presetCount && ! matchesFactoryPreset(k))
    {
        setParameterPlain("preset", (float) customPresetIndex);
        lastPresetIndex = customPresetIndex;
    }

    linkChannelTimes();
}

void ZellwinOrvaneTavrineProcessor::linkChannelTimes()
{
    const bool on = parameterValue("linkAll") > 0.5f;
    const float t = parameterValue("ch1Time");
    if (on && (std::abs(t - lastLinkTime) > 1.0e-4f || ! lastLinkAll))
        for (int c = 1; c < ParamIds::numChannels; ++c)
            setParameterPlain(ParamIds::channelId(c, ParamIds::ChannelField::Time), t);
    lastLinkTime = t;
    lastLinkAll = on;
}
