#pragma once

#include "DelayLine.h"
#include "DopplerFreeReader.h"
#include "EngineDisplay.h"
#include "EngineSettings.h"
#include "Filters.h"
#include "Layouts.h"
#include "Motion.h"
#include "Panner.h"
#include "ParticleCloud.h"
#include "Realtime.h"
#include "Routing.h"
#include "Smoother.h"
#include "SpeakerGainRamp.h"
#include "VoiceKernels.h"

#include <limits>

namespace orvane
{

// The real-time signal processor. The processor prepares it when audio
// starts, hands it a settings snapshot before every block and lets it process
// the host's buffer in place.
//
// A block runs in two stages: `blockUpdate` turns the snapshot into per-voice
// targets once (all the transcendental work), then every sample runs the
// voices of the selected mode into a wet frame and the output stage mixes it
// with the dry input. Each mode has its own target step and voice step, so the
// three kinds of voice stay apart and share only the line, smoother, reader
// and filter primitives and the output stage.
//
// No call allocates except `prepare`; none locks or throws.
class DelayEngine
{
public:
    static constexpr int firstChannelReader = 0;
    static constexpr int firstTapReader = firstChannelReader + maxChannels;
    static constexpr int firstParticleReader = firstTapReader + numTaps;
    static constexpr int numReaders = firstParticleReader + maxParticles;

    void prepare(double newSampleRate, int newMaxBlockSize, LayoutKind newLayoutKind);
    void setSettings(const EngineSettings& newSettings) noexcept ORVANE_NONBLOCKING;
    // In place. Channels from index 12 on are left as they are.
    void process(float* const* channels, int numChannels, int numSamples) noexcept ORVANE_NONBLOCKING;
    // The host's transport position for the next block, in samples, while it
    // plays; blocks without it run the motion on from where it stands. The
    // speaker ramps glide to wherever a jump in the timeline moves the voices.
    void setMotionClock(long long timelineSamples) noexcept ORVANE_NONBLOCKING
    {
        motion.followTimeline(timelineSamples);
    }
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
    // Block targets.
    void blockUpdate(int numSamples) noexcept;
    void updateMixTargets() noexcept;
    // voicesRun: the mode's voices play this block (or every target snaps).
    // Otherwise only what the display or the filters' memory needs is kept
    // current: voices that do not run never step their smoothers or ramps,
    // so their targets can wait for the block that uses them.
    void updateChannelTargets(bool voicesRun) noexcept;
    void updateTapTargets(int rampLength, bool voicesRun) noexcept;
    void updateParticleTargets(int rampLength, bool voicesRun) noexcept;
    void updateToneFilters() noexcept;
    void handOverFromDopplerFree() noexcept;
    void snapToTargets() noexcept;
    void prepareSpatialVoices(int numActive) noexcept;
    void startParticle(int k) noexcept;
    void stopParticle(int k) noexcept;
    double nominalTimeMs(double timeMs, int division, int timing) const noexcept;
    double delaySamplesFor(double timeMs, const DelayLine& line) const noexcept;

    // Samples. The block is processed in chunks of up to chunkSize samples,
    // each voice running across the whole chunk before the next voice starts:
    // the voices of a mode share nothing within a sample except the wet sums,
    // which still receive the voices in the same order for every sample, so
    // the result is the same as running sample by sample.
    static constexpr int chunkSize = 64;
    void measureBypassed(const float* const* channels, int numActive, int numSamples) noexcept;
    void processSamples(float* const* channels, int numActive, int numSamples) noexcept;
    void processChunk(float* const* channels, int offset, int numActive, int n) noexcept;
    void runChannelVoices(int numActive, int n) noexcept;
    void runTapVoices(int numActive, int n) noexcept;
    void runParticleVoices(int numActive, int n) noexcept ORVANE_NONBLOCKING;
    void runParticleVoicesPerSample(int numActive, int n) noexcept;
    bool particleReadsPrecedeChunk(int n) const noexcept;
    void runOutputStage(float* const* channels, int offset, int numActive, int n) noexcept;
    double readVoice(const DelayLine& line, DopplerFreeReader& reader, Smoother& delay) noexcept ORVANE_NONBLOCKING;
    double steadyReadDelay(DopplerFreeReader& reader, const Smoother& delay) const noexcept;
    const float* routedSource(int source, int n) noexcept ORVANE_NONBLOCKING;
    void feedLineFromChunk(DelayLine& line, AirFilter& air, const float* input, double feedback, int n) noexcept;
    // Whether a voice reading `delay` samples back reads nothing the next
    // n samples write (the interpolator reaches two samples past its position).
    static bool readsPrecedeWrites(double delay, int n) noexcept { return delay > static_cast<double>(n) + 3.0; }

    // Particle voices reading across a whole chunk (ParticleVoices.cpp).
    bool settledParticleRead(int k, int writeIndex, struct FixedRead& read) noexcept;
    void renderParticleEcho(int k, int writeIndex, int n) noexcept;
    void renderParticleCrossfade(int k, int writeIndex, int n) noexcept;
    void renderParticleGlide(int k, int n) noexcept;
    void applyGainGlide(Smoother& gain, int n) noexcept;
    const float* fadeWeightsFrom(float fade) noexcept;

    // Chunk scratch: the input read before anything is written (the buffer
    // is processed in place), the wet sums, per-sample values shared by all
    // channels or voices. The float rows have room for the kernels' padding.
    static constexpr int chunkStorage = chunkSize + kernelBlockPadding;
    static_assert(DelayLine::guardSamples >= chunkStorage + 4,
                  "a chunk's reads, padding and interpolator reach included, stay within a line's guard");
    alignas(64) float chunkInput[maxChannels][chunkStorage] {};
    alignas(64) float chunkWet[maxChannels][chunkStorage] {};
    alignas(64) float chunkSources[numRoutingSources][chunkStorage] {};
    alignas(64) float chunkEcho[chunkStorage] {};
    alignas(64) float chunkSum[chunkStorage] {};
    alignas(64) float chunkFade[chunkStorage] {};
    alignas(64) float chunkAbsorbed[chunkStorage] {};
    alignas(64) float chunkLineFeed[chunkStorage] {};
    float chunkFadeStart = -1.0f; // the fade chunkFade was computed from
    alignas(64) float chunkDry[chunkStorage] {};
    alignas(64) float chunkWetLevel[chunkStorage] {};
    alignas(64) float chunkGain[chunkStorage] {};
    double chunkRecirculation[chunkSize] {};
    unsigned sourcesRouted = 0; // the chunkSources rows routedSource() filled this chunk
    // The particle gains' glide per sample: decay^(s + 1), s from 0.
    double particleGainDecay[chunkStorage] {};
    const VoiceKernels* kernels = nullptr;

    // End of block.
    void updateDisplay(int numActive) noexcept;
    void updateVoiceDisplay() noexcept ORVANE_NONBLOCKING; // VoiceDisplay.cpp
    void clearPeaks() noexcept;

    double sampleRate = 48000.0;
    int maxBlockSize = 512;
    LayoutKind layoutKind = stereo;
    bool prepared = false;
    bool snapOnNextBlock = true;
    EngineSettings settings;
    EngineDisplay displayValues;

    DelayLine channelLines[maxChannels];
    DelayLine tapLines[numTaps];
    DelayLine particleLine;
    AirFilter channelAir[maxChannels];
    AirFilter tapAir[numTaps];
    AirFilter particleLineFilter;
    StateVariableFilter lowCutFilters[maxChannels];
    StateVariableFilter highCutFilters[maxChannels];

    Smoother channelDelay[maxChannels], channelGain[maxChannels], channelFeedback[maxChannels];
    Smoother tapDelay[numTaps], tapGain[numTaps], tapFeedback[numTaps];
    Smoother particleDelay[maxParticles], particleGain[maxParticles];
    DopplerFreeReader readers[numReaders];
    float fadeIncrement = 1.0f;
    Smoother dryLevel, wetLevel, outputLevel;
    Smoother particleRecirculation;

    SpeakerGainRamps<numTaps> tapSpeakerGains;
    SpeakerGainRamps<maxParticles> particleSpeakerGains;
    ParticleCloud cloud;
    Panner panner;
    RoutingSources routing;

    MotionState motion;
    double tapPhases[numTaps] {};
    double particlePhases[maxParticles] {};

    double wetPeak[maxChannels] {};
    double inputPeak[maxChannels] {};
    double outputPeak[maxChannels] {};

    // The last direction each voice was panned to and its gains: a voice that
    // has not moved since the previous block is not panned again, which
    // matters with a hundred particles and short blocks.
    struct PanCache
    {
        double azimuth = 0.0;
        double elevation = 0.0;
        bool valid = false;
        SparseGains gains {};

        // The gains for a direction, without any sub-silent speaker.
        const SparseGains& gainsFor(const Panner& panner, double newAzimuth, double newElevation) noexcept;
    };
    PanCache tapPans[numTaps];
    PanCache particlePans[maxParticles];

    // The output channels each voice's ramp actually touches this block (gain
    // or step not zero). A panned voice sounds on two to four speakers, so
    // the sample loop walks those rather than all twelve.
    struct LiveChannels
    {
        int count = 0;
        unsigned char channels[maxChannels] {};

        void collect(unsigned reached, int numActive) noexcept;
    };
    LiveChannels tapLive[numTaps];
    LiveChannels particleLive[maxParticles];
    // The speakers each voice's ramp reaches (one bit per channel): gain,
    // step or target not zero. All others are 0, so the block's ramp work
    // walks these and the few a new direction adds.
    unsigned tapSpeakersReached[numTaps] {};
    unsigned particleSpeakersReached[maxParticles] {};

    // The last dB value converted and its result: gains are set every block
    // but rarely change, and a pow per voice per block adds up.
    struct GainMemo
    {
        double input = std::numeric_limits<double>::quiet_NaN();
        double output = 0.0;

        template <typename Convert>
        double operator()(double x, Convert convert) noexcept
        {
            if (! (x == input))
            {
                input = x;
                output = convert(x);
            }
            return output;
        }
    };
    GainMemo channelGainMemo[maxChannels];
    GainMemo tapGainMemo[numTaps];
    GainMemo tapDistanceMemo[numTaps];
    GainMemo outputGainMemo;

    // Per-block decisions the sample loop reads.
    int tapSource[numTaps] {};
    int particlesInUse = 0;
    // The particles that sound: those in use and those still fading out
    // after the count dropped below them, in ascending order so the wet sums
    // receive them in the same order every sample.
    bool particleRunning[maxParticles] {};
    unsigned char runningParticles[maxParticles] {};
    int numRunningParticles = 0;
    bool lowCutEngaged = false;
    bool highCutEngaged = false;
    int lfeChannel = -1;
    double lfeLevel = 1.0;
    bool dopplerFreeInLastBlock = false;
};

} // namespace orvane
