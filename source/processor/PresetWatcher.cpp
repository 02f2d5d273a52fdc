// The processor's factory-preset operations and its message-thread timer:
// apply a newly selected preset, fall back to "Custom" once the parameters
// leave it, and keep the channel times linked.
//
// The watcher writes under watcherLock, so that a state being loaded on
// another thread never meets half a preset, but it tells nobody while it
// holds the lock: the host hears of the writes afterwards. A host's call
// could otherwise wait on the host's own thread, which may be waiting for
// the lock in setStateInformation.
#include "FactoryPresets.h"
#include "ParamIds.h"
#include "Parameters.h"
#include "PluginProcessor.h"

namespace
{
bool near(float a, float b, float tolerance) { return std::abs(a - b) <= tolerance; }
} // namespace

void ZellwinOrvaneTavrineProcessor::setParameterPlain(const juce::String& id, float plainValue)
{
    writeParameterPlain(id, plainValue);
    announcePendingEdits();
}

void ZellwinOrvaneTavrineProcessor::writeParameterPlain(const juce::String& id, float plainValue)
{
    auto* parameter = parameters.getParameter(id);
    if (parameter == nullptr)
        return;
    const auto& range = parameter->getNormalisableRange();
    const float clamped = plainValue < range.start ? range.start : std::min(plainValue, range.end);
    const float normalised = range.convertTo0to1(range.snapToLegalValue(clamped));
    if (std::abs(parameter->getValue() - normalised) <= 1.0e-6f)
        return;
    static_cast<juce::AudioProcessorParameter*>(parameter)->setValue(normalised);
    pendingEdits[(std::size_t) parameter->getParameterIndex()].store(true);
}

// Each pending write is announced once, with the value its parameter holds
// when it is announced: a state loaded in between is what is told.
void ZellwinOrvaneTavrineProcessor::announcePendingEdits()
{
    const auto& all = getParameters();
    for (int i = 0; i < all.size(); ++i)
        if (pendingEdits[(std::size_t) i].exchange(false))
            all[i]->sendValueChangedMessageToListeners(all[i]->getValue());
}

float ZellwinOrvaneTavrineProcessor::plainValueOf(const juce::String& id) const
{
    const auto* parameter = parameters.getParameter(id);
    return parameter == nullptr ? 0.0f : parameter->convertFrom0to1(parameter->getValue());
}

// The tree skips a loaded value equal to its own copy; a write not yet
// announced would then survive the load.
void ZellwinOrvaneTavrineProcessor::catchUpTreeValues()
{
    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter))
            if (auto* raw = parameters.getRawParameterValue(ranged->paramID))
                if (std::abs(raw->load() - ranged->convertFrom0to1(ranged->getValue())) > 1.0e-6f)
                    ranged->sendValueChangedMessageToListeners(ranged->getValue());
}

void ZellwinOrvaneTavrineProcessor::applyFactoryPreset(int index)
{
    writePresetValues(index);
    announcePendingEdits();
}

void ZellwinOrvaneTavrineProcessor::writePresetValues(int index)
{
    const auto& presets = factoryPresets();
    if (index < 0 || index >= (int) presets.size())
        return;
    const FactoryPreset p = presets[(size_t) index];
    applyingPreset.exchange(true);

    writeParameterPlain("mode", (float) p.mode);
    writeParameterPlain("dryWet", p.dryWet);
    writeParameterPlain("airAmount", p.airAmount);
    writeParameterPlain("lowCut", p.lowCut);
    writeParameterPlain("highCut", p.highCut);
    writeParameterPlain("motionType", (float) p.motionType);
    writeParameterPlain("motionSpeed", p.motionSpeed);
    writeParameterPlain("tempoSync", p.tempoSync ? 1.0f : 0.0f);

    using CF = ParamIds::ChannelField;
    using TF = ParamIds::TapField;
    if (p.mode == 0)
    {
        for (int c = 0; c < ParamIds::numChannels; ++c)
        {
            writeParameterPlain(ParamIds::channelId(c, CF::Time), p.channelTimes[(size_t) c]);
            writeParameterPlain(ParamIds::channelId(c, CF::Gain), p.channelGain);
            writeParameterPlain(ParamIds::channelId(c, CF::Feedback), p.channelFeedback);
            writeParameterPlain(ParamIds::channelId(c, CF::Active), 1.0f);
        }
    }
    else if (p.mode == 1)
    {
        for (int t = 0; t < ParamIds::numTaps; ++t)
        {
            const bool on = t < p.tapCount;
            writeParameterPlain(ParamIds::tapId(t, TF::On), on ? 1.0f : 0.0f);
            if (! on)
                continue; // switched-off taps keep their placement for later
            writeParameterPlain(ParamIds::tapId(t, TF::Routing), 0.0f);
            writeParameterPlain(ParamIds::tapId(t, TF::Time), p.tapTimes[(size_t) t]);
            writeParameterPlain(ParamIds::tapId(t, TF::Gain), p.tapGain);
            writeParameterPlain(ParamIds::tapId(t, TF::Feedback), p.tapFeedback);
            writeParameterPlain(ParamIds::tapId(t, TF::Azimuth), p.tapAzimuths[(size_t) t]);
            writeParameterPlain(ParamIds::tapId(t, TF::Elevation), p.tapElevations[(size_t) t]);
            writeParameterPlain(ParamIds::tapId(t, TF::Distance), 20.0f);
        }
    }
    else
    {
        writeParameterPlain("particleCount", (float) p.particleCount);
        writeParameterPlain("particlePattern", (float) p.particlePattern);
        writeParameterPlain("particleDistribution", (float) p.particleDistribution);
        writeParameterPlain("particleTime", p.particleTime);
        writeParameterPlain("particleGain", p.particleGain);
        writeParameterPlain("particleFeedback", p.particleFeedback);
        writeParameterPlain("particleTimeDiv", p.particleTimeDiv);
        writeParameterPlain("particleGainDiv", p.particleGainDiv);
        writeParameterPlain("particlePanDiv", p.particlePanDiv);
        writeParameterPlain("particleDistance", p.particleDistance);
    }

    // A channel preset's twelve times are deliberate: link-all must not
    // overwrite them with channel 1's on the next tick.
    lastLinkTime = plainValueOf("ch1Time");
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
    followHeadSwitch();
    {
        const juce::ScopedLock lock(watcherLock);
        watchPresetAndLink();
    }
    announcePendingEdits();
}

void ZellwinOrvaneTavrineProcessor::watchPresetAndLink()
{
    if (applyingPreset.load())
        return;

    const int k = (int) plainValueOf("preset");
    const int presetCount = (int) factoryPresets().size();
    if (k != lastPresetIndex)
    {
        lastPresetIndex = k;
        if (k >= 0 && k < presetCount)
            writePresetValues(k);
    }
    else if (k >= 0 && k < presetCount && ! matchesFactoryPreset(k))
    {
        writeParameterPlain("preset", (float) Parameters::customPresetChoice);
        lastPresetIndex = Parameters::customPresetChoice;
    }

    linkChannelTimes();
}

void ZellwinOrvaneTavrineProcessor::linkChannelTimes()
{
    const bool on = plainValueOf("linkAll") > 0.5f;
    const float t = plainValueOf("ch1Time");
    if (on && (std::abs(t - lastLinkTime) > 1.0e-4f || ! lastLinkAll))
        for (int c = 1; c < ParamIds::numChannels; ++c)
            writeParameterPlain(ParamIds::channelId(c, ParamIds::ChannelField::Time), t);
    lastLinkTime = t;
    lastLinkAll = on;
}
