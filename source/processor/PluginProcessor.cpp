#include "PluginProcessor.h"

#include "BuiltLayout.h"
#include "FactoryPresets.h"
#include "Parameters.h"
#include "PluginEditor.h"

ZellwinOrvaneTavrineProcessor::ZellwinOrvaneTavrineProcessor()
    : AudioProcessor(BusesProperties()
                         .withInput("Input", startingSet(), true)
                         .withOutput("Output", startingSet(), true)),
      parameters(*this, nullptr, "PARAMETERS", Parameters::createParameterLayout()),
      pendingEdits((std::size_t) getParameters().size())
{
    settleParametersOnDefaults();
    readWatchers();
    publishSettingsDisplay();
    startTimer(timerPeriodMs);
}

ZellwinOrvaneTavrineProcessor::~ZellwinOrvaneTavrineProcessor()
{
    stopTimer();
}

// The tree starts each raw value from a float round trip of the default
// through the normalised range, unsnapped: 32 particles would read as
// 31.999998 and truncate to 31, and a reloaded project would sound different
// from a fresh instance. Pushing each default through its parameter once
// stores the snapped value.
void ZellwinOrvaneTavrineProcessor::settleParametersOnDefaults()
{
    for (auto* parameter : getParameters())
        parameter->setValueNotifyingHost(parameter->getDefaultValue());
}

void ZellwinOrvaneTavrineProcessor::readWatchers()
{
    lastPresetIndex = (int) parameterValue("preset");
    lastLinkTime = parameterValue("ch1Time");
    lastLinkAll = parameterValue("linkAll") > 0.5f;
}

const juce::String ZellwinOrvaneTavrineProcessor::getName() const { return "Zellwin Orvane Tavrine"; }

void ZellwinOrvaneTavrineProcessor::prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const int layoutKind = currentLayoutKind();
    orvane::HeadphoneOutput::BuiltHead unused; // freed once the lock is let go
    {
        // The head is read while the engine prepares its headphones, which
        // then render it: nothing built before is of use.
        const juce::ScopedLock lock(headLock);
        engine.setHead(head != nullptr ? &headView : nullptr);
        engine.prepare(sampleRate, juce::jmax(maximumExpectedSamplesPerBlock, minimumEngineBlock),
                       (orvane::LayoutKind) layoutKind);
        layoutIsStereo = layoutKind == orvane::stereo;
        headWaiting = false;
        ++headGeneration;
        unused = std::move(builtHead);
    }
    settingsSnapshot.forgetValues();
    engine.setSettings(makeEngineSettings());
    setLatencySamples(0);
    preparedSampleRate = engine.getSampleRate();
    preparedLayoutKind = layoutKind;
    preparedOutputChannels = getTotalNumOutputChannels();
    voicesEvery = juce::jmax(1, (int) (engine.getSampleRate() / voicePublishesPerSecond));
    samplesUntilVoices = 0;
    // A block longer than the timer's period must not look like a stopped
    // engine between two blocks.
    const double blockMs = 1000.0 * juce::jmax(maximumExpectedSamplesPerBlock, 1) / engine.getSampleRate();
    idleAfterTicks = 2 + (int) std::ceil(blockMs / timerPeriodMs);
    publishSettingsDisplay();
}

void ZellwinOrvaneTavrineProcessor::releaseResources()
{
    engine.reset();
}

void ZellwinOrvaneTavrineProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    // A buffer with other channel counts than the layout: the channels both
    // have are processed, the buffer's others pass through untouched.
    const int numOut = juce::jmin(getTotalNumOutputChannels(), buffer.getNumChannels());
    const int numIn = getTotalNumInputChannels();
    for (int ch = numIn; ch < numOut; ++ch)
        buffer.clear(ch, 0, buffer.getNumSamples());
    if (numOut == 0 || buffer.getNumSamples() == 0)
        return;

    followHostTransport();
    if (settingsSnapshot.valuesChanged())
        engine.setSettings(makeEngineSettings());
    engine.setHeadOrientation(tracker.orientation());
    engine.process(buffer.getArrayOfWritePointers(), numOut, buffer.getNumSamples());
    publishDisplayState(buffer.getNumSamples());
}

void ZellwinOrvaneTavrineProcessor::publishDisplayState(int numSamples) noexcept
{
    samplesUntilVoices -= numSamples;
    const bool voicesDue = samplesUntilVoices <= 0;
    if (voicesDue)
        samplesUntilVoices = voicesEvery;
    displayState.publish(engine.display(), getTotalNumOutputChannels(), voicesDue);
    publishedBlocks.fetch_add(1, std::memory_order_relaxed);
}

double ZellwinOrvaneTavrineProcessor::getTailLengthSeconds() const { return tailSeconds; }
bool ZellwinOrvaneTavrineProcessor::acceptsMidi() const { return false; }
bool ZellwinOrvaneTavrineProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* ZellwinOrvaneTavrineProcessor::createEditor()
{
    return new ZellwinOrvaneTavrineEditor(*this);
}

bool ZellwinOrvaneTavrineProcessor::hasEditor() const { return true; }
// An LV2 host lists a plug-in's presets from its programs, so there the
// factory presets are the programs too; a VST3 host sees one program and
// finds the presets in the preset parameter.
bool ZellwinOrvaneTavrineProcessor::presetsAreHostPrograms() const { return wrapperType == wrapperType_LV2; }

int ZellwinOrvaneTavrineProcessor::getNumPrograms()
{
    return presetsAreHostPrograms() ? (int) factoryPresets().size() : 1;
}

int ZellwinOrvaneTavrineProcessor::getCurrentProgram()
{
    const int preset = (int) plainValueOf("preset");
    return presetsAreHostPrograms() && preset < getNumPrograms() ? preset : 0;
}

void ZellwinOrvaneTavrineProcessor::setCurrentProgram(int index)
{
    if (! presetsAreHostPrograms() || index < 0 || index >= getNumPrograms())
        return;
    {
        const juce::ScopedLock lock(watcherLock);
        writeParameterPlain("preset", (float) index);
        writePresetValues(index);
        lastPresetIndex = index;
    }
    announcePendingEdits();
}

// Hosts list the one program by name, and the VST3 validator refuses a
// program without one.
const juce::String ZellwinOrvaneTavrineProcessor::getProgramName(int index)
{
    if (presetsAreHostPrograms() && index >= 0 && index < getNumPrograms())
        return factoryPresets()[(std::size_t) index].name;
    return "Default";
}
void ZellwinOrvaneTavrineProcessor::changeProgramName(int, const juce::String&) {}


namespace
{
// In the engine's layout order: a set's index is its layout kind. The
// Ambisonics fields are AmbiX (ACN order, SN3D), which the VST3 client
// offers as the SDK's ACN arrangements.
const juce::AudioChannelSet acceptedSets[] {
    juce::AudioChannelSet::mono(),         juce::AudioChannelSet::stereo(),
    juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create7point1(),
    juce::AudioChannelSet::create7point1point2(), juce::AudioChannelSet::create7point1point4(),
    juce::AudioChannelSet::ambisonic(1),   juce::AudioChannelSet::ambisonic(2),
    juce::AudioChannelSet::ambisonic(3),   juce::AudioChannelSet::ambisonic(4),
    juce::AudioChannelSet::ambisonic(5),   juce::AudioChannelSet::ambisonic(6),
    juce::AudioChannelSet::ambisonic(7),
};

juce::AudioChannelSet mainSet(const juce::Array<juce::AudioChannelSet>& buses)
{
    return buses.isEmpty() ? juce::AudioChannelSet() : buses.getReference(0);
}
} // namespace

juce::AudioChannelSet ZellwinOrvaneTavrineProcessor::startingSet()
{
    const int kind = orvane::built::fixedLayout();
    return kind >= 0 && kind < (int) std::size(acceptedSets) ? acceptedSets[kind] : juce::AudioChannelSet::stereo();
}

bool ZellwinOrvaneTavrineProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto in = mainSet(layouts.inputBuses);
    const auto out = mainSet(layouts.outputBuses);
    if (in != out || in.size() == 0)
        return false;
    return std::find(std::begin(acceptedSets), std::end(acceptedSets), in) != std::end(acceptedSets);
}

int ZellwinOrvaneTavrineProcessor::layoutKindOf(const juce::AudioChannelSet& set)
{
    for (int kind = 0; kind < (int) std::size(acceptedSets); ++kind)
        if (set == acceptedSets[kind])
            return kind;
    switch (set.size())
    {
        case 1: return 0;
        case 6: return 2;
        case 8: return 3;
        case 10: return 4;
        case 12: return 5;
        default: return 1;
    }
}

int ZellwinOrvaneTavrineProcessor::currentLayoutKind() const
{
    return layoutKindOf(mainSet(getBusesLayout().outputBuses));
}

int ZellwinOrvaneTavrineProcessor::outputChannelCount() const
{
    return juce::jmax(1, getTotalNumOutputChannels());
}

float ZellwinOrvaneTavrineProcessor::parameterValue(const juce::String& id) const
{
    if (auto* value = parameters.getRawParameterValue(id))
        return value->load();
    return 0.0f;
}


// While the host's transport plays, motion follows its timeline, so a passage
// played or bounced again moves the same way each time; with the transport
// stopped, or no host transport at all, the clock runs on with the audio.
void ZellwinOrvaneTavrineProcessor::followHostTransport() noexcept
{
    auto* transport = getPlayHead();
    if (transport == nullptr)
        return;
    const auto position = transport->getPosition();
    if (! position.hasValue() || ! position->getIsPlaying())
        return;
    if (const auto samples = position->getTimeInSamples())
        engine.setMotionClock(static_cast<long long>(*samples));
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZellwinOrvaneTavrineProcessor();
}
