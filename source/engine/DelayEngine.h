#pragma once

#include "AmbisonicOutput.h"
#include "ChannelBank.h"
#include "Chunk.h"
#include "ChunkSources.h"
#include "Ducker.h"
#include "EngineDisplay.h"
#include "EngineSettings.h"
#include "FeedbackVoices.h"
#include "Freeze.h"
#include "HeadOrientation.h"
#include "HeadTurn.h"
#include "HeadphoneOutput.h"
#include "SpeakerOutput.h"
#include "Filters.h"
#include "Layouts.h"
#include "Motion.h"
#include "Panner.h"
#include "ParticleBank.h"
#include "ParticleCloud.h"
#include "Realtime.h"
#include "Routing.h"
#include "Smoother.h"
#include "TapBank.h"
#include "VoiceKernels.h"
#include "VoiceTargets.h"

namespace orvane
{

// The real-time signal processor. The processor prepares it when audio
// starts, hands it a settings snapshot before every block and lets it process
// the host's buffer in place.
//
// The engine is the conductor; each kind of voice is a bank of its own
// (ChannelBank, TapBank, ParticleBank) with its state across its voices, a
// block step (settings to targets, all the transcendental work) and a sample
// step (a chunk of input to wet sums). The engine hands the settings over,
// keeps the motion clock, the routing sources and the output stage that
// mixes the wet sums with the dry input, and publishes the display; the
// banks share only the line, smoother, reader and filter primitives.
//
// No call allocates except `prepare`; none locks or throws.
class DelayEngine
{
public:
    void prepare(double newSampleRate, int newMaxBlockSize, LayoutKind newLayoutKind);
    void setSettings(const EngineSettings& newSettings) noexcept ORVANE_NONBLOCKING;
    // In place. On speakers, channels from index 12 on are left as they are;
    // an Ambisonics track processes every channel of its field.
    void process(float* const* channels, int numChannels, int numSamples) noexcept ORVANE_NONBLOCKING;
    // The host's transport position for the next block, in samples, while it
    // plays; blocks without it run the motion on from where it stands. After a
    // jump in the timeline (a locate, a loop wrapping, the transport starting)
    // the speaker ramps glide to the voices' new places over 20 ms, however
    // long the blocks.
    void setMotionClock(long long timelineSamples) noexcept ORVANE_NONBLOCKING
    {
        motion.followTimeline(timelineSamples);
    }
    // Where the listener's head points, for the next block on: while the
    // headphones render, the echoes stay where they are in the room as the
    // head turns among them (the dry signal stays the track's own). A new
    // orientation is reached by a glide of headTurnGlideSeconds; on every
    // other output it changes nothing.
    void setHeadOrientation(const HeadOrientation& head) noexcept ORVANE_NONBLOCKING;

    // The head headphones render through on a stereo track (the built-in one
    // when null). setHead names it for every prepare from now on; offerHead
    // also switches a prepared engine to it, by the fade the Output switch
    // uses. Off the audio thread; a head is read only during these calls and
    // prepare, so its owner keeps it alive until it names another. offerHead
    // is false, and the head waits for the next prepare, when the engine
    // renders no headphones or while the last offer waits to be taken (see
    // headTaken; the renderer it replaced is deleted by the next call here).
    void setHead(const hrtf::SpeakerResponseSet* head) noexcept { headphones.setHead(head); }
    bool offerHead(const hrtf::SpeakerResponseSet* head)
    {
        if (layoutKind == stereo)
            return headphones.offerHead(head);
        headphones.setHead(head);
        return false;
    }
    // offerHead in two steps (HeadphoneOutput::buildHead, then this), so the
    // renderer is designed with no lock of the caller's held. Only a stereo
    // track renders headphones: after another layout's prepare they still
    // hold the rate of an earlier stereo one, of no use now.
    double headRate() const noexcept { return layoutKind == stereo ? headphones.headRate() : 0.0; }
    bool offerBuiltHead(HeadphoneOutput::BuiltHead& built) noexcept
    {
        return layoutKind == stereo && headphones.offerBuilt(built);
    }
    bool headTaken() const noexcept { return headphones.headTaken(); }
    void collectRetiredHead() noexcept { headphones.collectRetired(); }

    // Clears delay and filter memory, the motion clock and the meters.
    void reset() noexcept;
    const EngineDisplay& display() const noexcept { return displayValues; }

    bool isPrepared() const noexcept { return prepared; }
    double getSampleRate() const noexcept { return sampleRate; }
    LayoutKind getLayoutKind() const noexcept { return layoutKind; }
    const EngineSettings& currentSettings() const noexcept { return settings; }
    const MotionState& motionState() const noexcept { return motion; }
    const ParticleCloud& particleCloud() const noexcept { return cloud; }

private:
    // Block targets, and the voices' aims within the block.
    bool startBlock(int numActive) noexcept ORVANE_NONBLOCKING;
    bool aimsMove() const noexcept ORVANE_NONBLOCKING;
    bool voicesMove() const noexcept ORVANE_NONBLOCKING;
    bool headTurnsEchoes() const noexcept ORVANE_NONBLOCKING;
    void aimVoices(int numSamples, int numActive, bool renderingSwitched) noexcept ORVANE_NONBLOCKING;
    void updateMixTargets() noexcept ORVANE_NONBLOCKING;
    void updateToneFilters() noexcept ORVANE_NONBLOCKING;
    void handOverFromDopplerFree() noexcept ORVANE_NONBLOCKING;
    void snapToTargets() noexcept ORVANE_NONBLOCKING;
    void holdLoopsAsFreezeStarts() noexcept ORVANE_NONBLOCKING
    {
        if (freezeGlide.starting())
            holdLoops();
    }
    void holdLoops() noexcept ORVANE_NONBLOCKING;
    int playingMode() const noexcept ORVANE_NONBLOCKING;

    // Samples, a chunk at a time: each bank runs its voices across the chunk.
    void measureBypassed(const float* const* channels, int offset, int numActive, int numSamples) noexcept
        ORVANE_NONBLOCKING;
    void processSamples(float* const* channels, int offset, int numActive, int numSamples) noexcept
        ORVANE_NONBLOCKING;
    void processChunk(float* const* channels, int offset, int numActive, int n) noexcept ORVANE_NONBLOCKING;
    void runVoices(int numActive, int n) noexcept ORVANE_NONBLOCKING;
    void runOutputStage(float* const* channels, int offset, int numActive, int n) noexcept ORVANE_NONBLOCKING;
    void wetLevelsAcrossChunk(int numActive, int n) noexcept ORVANE_NONBLOCKING;

    // End of block.
    void updateDisplay(int numActive) noexcept ORVANE_NONBLOCKING;
    void clearPeaks(int channels = maxOutputChannels) noexcept ORVANE_NONBLOCKING;

    double sampleRate = 48000.0;
    int maxBlockSize = 512;
    // Samples between two aim points of moving directions, and the samples
    // run since the last one.
    int aimSamples = chunkSize;
    int aimPosition = 0;
    LayoutKind layoutKind = stereo;
    bool prepared = false;
    bool snapOnNextBlock = true;
    EngineSettings settings;
    // The settings as they were last handed over, before any repair: handed
    // over again unchanged, they move nothing.
    EngineSettings received;
    bool anyReceived = false;
    bool settingsMoved = true;
    EngineDisplay displayValues;

    ChannelBank channelBank;
    TapBank tapBank;
    ParticleBank particleBank;
    ParticleCloud cloud;
    Panner panner;
    RoutingSources routing;
    // The track's output, one of these, chosen when the engine prepares.
    SpeakerOutput speakers;
    HeadphoneOutput headphones;
    AmbisonicOutput field;
    VoiceOutput* output = &speakers;
    MotionState motion;
    HeadTurn headTurn;

    // Chunk scratch: the input read before anything is written, the wet
    // sums, the routing sources, the feedback voices' rows, the output
    // stage's levels per sample.
    alignas(64) float chunkInput[maxOutputChannels][chunkStorage] {};
    alignas(64) float chunkWet[maxOutputChannels][chunkStorage] {};
    ChunkSources chunkSources;
    FeedbackScratch feedbackScratch;
    alignas(64) float chunkDry[chunkStorage] {};
    alignas(64) float chunkWetLevel[chunkStorage] {};
    alignas(64) float chunkGain[chunkStorage] {};
    const VoiceKernels* kernels = nullptr;
    float fadeIncrement = 1.0f;

    StateVariableFilter lowCutFilters[maxOutputChannels];
    StateVariableFilter highCutFilters[maxOutputChannels];
    Smoother dryLevel, wetLevel, outputLevel;
    Ducker ducker;
    FreezeGlide freezeGlide;
    FreezeRamp chunkFreeze;
    GainMemo outputGainMemo;
    bool lowCutEngaged = false;
    bool highCutEngaged = false;
    int lfeChannel = -1;
    float lfeLevel = 1.0f;
    bool dopplerFreeInLastBlock = false;

    double wetPeak[maxOutputChannels] {};
    double inputPeak[maxOutputChannels] {};
    double outputPeak[maxOutputChannels] {};
};

} // namespace orvane
