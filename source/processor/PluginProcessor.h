#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "CompareSlots.h"
#include "DelayEngine.h"
#include "DisplayState.h"
#include "HeadState.h"
#include "HeadTracker.h"
#include "SettingsSnapshot.h"

#include <atomic>
#include <memory>
#include <vector>

// One instance of the plug-in as a host sees it: identity, bus layouts, the
// parameter tree, and the host calls that drive the engine.
class ZellwinOrvaneTavrineProcessor : public juce::AudioProcessor,
                                      private juce::Timer
{
public:
    ZellwinOrvaneTavrineProcessor();
    ~ZellwinOrvaneTavrineProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) ORVANE_NONBLOCKING override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    static int layoutKindOf(const juce::AudioChannelSet& set);
    // The layout an instance starts in: the one its binary is built for, or
    // stereo.
    static juce::AudioChannelSet startingSet();
    bool presetsAreHostPrograms() const;
    // The layout as the host has it now: read only on the host's own calls,
    // which may change it.
    int currentLayoutKind() const;
    int outputChannelCount() const;

    // The plain value of a parameter, 0 when the tree has no such id.
    float parameterValue(const juce::String& id) const;

    // The per-block snapshot of every parameter for the engine.
    orvane::EngineSettings makeEngineSettings() const noexcept { return settingsSnapshot.make(); }
    void publishDisplayState(int numSamples) noexcept;
    // The display of the current settings as the engine will run them, for
    // when no block runs (IdleDisplay.cpp): at construction, at prepare, and
    // from the timer once blocks have stopped coming.
    void publishSettingsDisplay();

    // Factory presets: writes go through setParameterPlain (clamped, snapped,
    // and skipped when nothing would change), and are told to the host and
    // the other listeners before the call returns.
    void setParameterPlain(const juce::String& id, float plainValue);
    void applyFactoryPreset(int index);
    bool matchesFactoryPreset(int index) const;

    // One tick of the preset and link-all watcher, as the 66 ms timer runs it.
    void runTimerTickForTest() { timerCallback(); }
    // Whether the calling thread could take the watcher's lock now.
    bool watcherLockIsFreeForTest()
    {
        const juce::ScopedTryLock lock(watcherLock);
        return lock.isLocked();
    }

    // The head headphones render through: a loaded one, or null for the
    // built-in head. Off the audio thread; a playing engine switches to it by
    // the fade the Output switch uses. Saved with the state. Each call, each
    // file asked for and each state loaded is a request for a head: of
    // requests that cross, the last one asked for takes effect.
    void useHead(std::shared_ptr<const LoadedHead> newHead);
    std::shared_ptr<const LoadedHead> currentHead() const;
    // Reads a head from a SOFA file on a thread of its own; once read (on the
    // message thread) it is in use, or the file was refused and the head in
    // use stays, with the reason in headStatus ("" after a file was taken).
    void loadHeadFile(const juce::File& file);
    bool isLoadingHead() const noexcept { return loadingHead.load(); }
    // Whether the calling thread could take the head's lock now.
    bool headLockIsFreeForTest()
    {
        const juce::ScopedTryLock lock(headLock);
        return lock.isLocked();
    }
    juce::String headStatus() const;

    bool isUiExpanded() const noexcept { return uiExpanded.load(); }
    void setUiExpanded(bool expanded) noexcept { uiExpanded.store(expanded); }

    juce::AudioProcessorValueTreeState parameters;
    SettingsSnapshot settingsSnapshot { parameters };
    orvane::DelayEngine engine;
    // The listener's head as a tracker sends it over OSC, turning the
    // headphones' rendering each block. Its settings are kept with the
    // project; presets and A/B, which move parameters only, leave them.
    orvane::HeadTracker& headTracker() noexcept { return tracker; }
    DisplayState displayState;
    // How the user listens is no part of a sound: A/B leaves it alone.
    CompareSlots compareSlots { juce::StringArray { "bypass", "output" } };

    static constexpr int timerPeriodMs = 66;
    static constexpr double tailSeconds = 15.0;
    static constexpr int minimumEngineBlock = 32;
    static constexpr double voicePublishesPerSecond = 120.0; // the editor draws at most 60 frames a second

private:
    void timerCallback() override;
    void followHostTransport() noexcept;
    void watchPresetAndLink();
    void writePresetValues(int index);
    void linkChannelTimes();

    // The watcher's writes: the parameter's value changes at once, but its
    // listeners (the host among them) hear of it only from
    // announcePendingEdits, called once the watcher has let go of its lock.
    void writeParameterPlain(const juce::String& id, float plainValue);
    void announcePendingEdits();
    // A parameter's plain value as the parameter itself holds it, written or
    // not yet announced.
    float plainValueOf(const juce::String& id) const;
    // Brings the tree's copy of every value up to its parameter, so that a
    // state being loaded is compared with what the parameters really hold.
    void catchUpTreeValues();
    void settleParametersOnDefaults();
    void readWatchers();

    void publishDisplayWhileIdle();
    void processorLayoutsChanged() override;

    // The head hand-over (HeadHandOver.cpp). takeHead puts the head of
    // `request` in use, unless a later request came since, and offers it to
    // the engine. A renderer is built only for a prepared stereo track, at
    // its rate, and with no lock held: prepare never waits for one.
    int askForHead(bool fromFile);
    void takeHead(int request, std::shared_ptr<const LoadedHead> newHead);
    void offerWaitingHead();
    // Under headLock: quick, the renderer is built already.
    void handOverBuiltHead();
    // The rate a renderer is built for now, 0 when none is of use (under
    // headLock).
    double headRenderingRate() const;
    // From the timer: hands over a renderer that waited for the engine to
    // take an earlier one, and deletes the renderer a switch left behind.
    void followHeadSwitch();
    void finishHeadLoad(int request, std::shared_ptr<const LoadedHead> found, const juce::String& message);

    // Blocks published so far, and what the timer last saw of them: a host may
    // keep the plug-in suspended (no blocks) while the user edits.
    std::atomic<unsigned> publishedBlocks { 0 };
    // The voices' places go to the editor as often as it can draw them, not
    // every block: at short blocks they were most of what publishing cost.
    int samplesUntilVoices = 0;
    int voicesEvery = 400;
    unsigned blocksAtLastTick = 0;
    int ticksWithoutBlock = 0;
    std::atomic<int> idleAfterTicks { 2 }; // set by prepare, which a host may call from any thread
    std::atomic<double> preparedSampleRate { 48000.0 };
    // The layout the idle display shows: the one last prepared, since the
    // host may be changing the buses while the timer runs.
    std::atomic<int> preparedLayoutKind { 1 };
    std::atomic<int> preparedOutputChannels { 2 };

    std::atomic<bool> uiExpanded { false };
    orvane::HeadTracker tracker;

    // The head, as the message thread, the host's state calls and prepare
    // see it (never the audio thread: the engine copies what it renders).
    // Held only for moments: nothing is built or read under it.
    mutable juce::CriticalSection headLock;
    std::shared_ptr<const LoadedHead> head;
    // What the engine reads the head through, at every prepare.
    orvane::hrtf::SpeakerResponseSet headView {};
    // The head in use has still to reach the prepared engine by an offer,
    // and the renderer built for it, while it waits for the engine to take
    // an earlier one.
    bool headWaiting = false;
    orvane::HeadphoneOutput::BuiltHead builtHead;
    // Moves on with every head taken, every prepare and every change of
    // layout: a renderer built before it moved is of no use.
    unsigned headGeneration = 0;
    // The host's layout, as its own call last set it, is stereo.
    bool layoutIsStereo = true;
    juce::String headMessage;
    std::atomic<bool> loadingHead { false };
    std::atomic<int> headRequests { 0 };
    // What a file read on another thread finds the processor through: gone
    // once the processor is.
    std::shared_ptr<ZellwinOrvaneTavrineProcessor*> lifetime = std::make_shared<ZellwinOrvaneTavrineProcessor*>(this);
    std::atomic<bool> applyingPreset { false };

    // Hosts load state from threads of their own while the timer runs on the
    // message thread; a load and a tick never interleave, so a tick cannot
    // apply a preset over half-loaded values or re-arm from stale ones.
    // A tick tells the host of its writes only after letting go of it, so a
    // host that loads state from inside that notification finds it free.
    juce::CriticalSection watcherLock;
    // Per parameter index: written by the watcher, not yet announced.
    std::vector<std::atomic<bool>> pendingEdits;
    int lastPresetIndex = 0;
    float lastLinkTime = 300.0f;
    bool lastLinkAll = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZellwinOrvaneTavrineProcessor)
};
