#pragma once

// The output of an Ambisonics track. The echoes hear the field through the
// twelve feeds of a virtual 7.1.4 set (see AmbisonicDecoder.h: from its
// first and second orders); taps and
// particles are then encoded at their own directions, each voice's echo
// through a gain per field channel that ramps across the block as the
// speaker gains do, and the channel voices at their virtual speakers'
// directions. Nothing passes through speakers on the way out, so a voice
// keeps its exact direction whatever decoder follows.

#include "AmbisonicEncoder.h"
#include "Chunk.h"
#include "FieldKernels.h"
#include "Layouts.h"
#include "ParticleCloud.h"
#include "Realtime.h"
#include "SpatialKernels.h"
#include "VoiceOutput.h"

namespace orvane
{

// The encoding ramps of a bank's voices: a gain and a step per field
// channel and voice, a row per channel across the voices (padded to whole
// vectors), so the block step aims a vector of voices at a time. Rows past
// the field's channels stay 0.
template <int Voices>
struct FieldRamps
{
    static constexpr int stride = fieldGainStride;
    static_assert(paddedVoices(Voices) <= stride, "a row holds every voice");
    alignas(64) float gains[maxOutputChannels][static_cast<unsigned>(stride)] {};
    alignas(64) float steps[maxOutputChannels][static_cast<unsigned>(stride)] {};

    // The rows a field has aimed: silencing a voice on speakers, where no
    // row is in use, costs nothing.
    int rowsInUse = 0;

    void silence(int k) noexcept
    {
        for (int c = 0; c < rowsInUse; ++c)
            gains[c][k] = steps[c][k] = 0.0f;
    }
    void clear() noexcept
    {
        for (int c = 0; c < maxOutputChannels; ++c)
            for (int k = 0; k < stride; ++k)
                gains[c][k] = steps[c][k] = 0.0f;
        rowsInUse = 0;
    }
};

class AmbisonicOutput : public VoiceOutput
{
public:
    // Nothing to do on a speaker layout; never allocates.
    void prepare(double sampleRate, LayoutKind layout) override;

    bool isActive() const noexcept { return order > 0; }
    int channels() const noexcept { return numChannels; }

    int maxTrackChannels() const noexcept ORVANE_NONBLOCKING override { return numChannels; }
    // The echoes play on all twelve virtual speakers.
    LayoutKind voiceLayout() const noexcept ORVANE_NONBLOCKING override { return surround714; }
    int channelVoices(int) const noexcept ORVANE_NONBLOCKING override { return maxChannels; }
    int panRows(int) const noexcept ORVANE_NONBLOCKING override { return maxChannels; }
    const AmbisonicOutput* placer() const noexcept ORVANE_NONBLOCKING override { return this; }

    // Chunk step: the voices hear the virtual speakers' feeds and mix into
    // rows of their own (the channel voices into their speakers'), which
    // the field encodes into the track's wet rows.
    VoiceRows startChunk(const TrackRows& track, const PlayingVoices& voices) noexcept ORVANE_NONBLOCKING override;
    void finishChunk(const TrackRows& track, const PlayingVoices& voices) noexcept ORVANE_NONBLOCKING override;

    // On a field the echo meters are the virtual speakers' (the channel
    // voices' echoes at them since the meters were last cleared), and all
    // of the field's echoes sound in its W.
    const double* echoPeaks(const double*) const noexcept ORVANE_NONBLOCKING override { return speakerWetPeak; }
    double totalEchoPeak(const double* trackWetPeaks, double) const noexcept ORVANE_NONBLOCKING override
    {
        return trackWetPeaks[0];
    }
    void clearMeters() noexcept ORVANE_NONBLOCKING override;

    // Block step: the ramps of voices whose aim is aimPan head for their
    // directions, aimSilence for silence, over rampLength samples (or at once
    // when snapping); aimNone leaves a voice alone.
    void aim(const float* azimuth, const float* elevation, const unsigned char* aims, FieldRampRows ramps, int n,
             int rampLength, bool snap) const noexcept ORVANE_NONBLOCKING;

private:
    // The field's channels (rows 0 .. channels - 1) to the twelve virtual
    // speakers' feeds (the LFE's row silent).
    void hear(const float (*fieldRows)[chunkStorage], int n) noexcept ORVANE_NONBLOCKING;
    // The listed voices' rows, through their ramps, written to the field's
    // channels (rows 0 .. channels - 1).
    void encodeVoices(FieldVoices placed, float (*fieldRows)[chunkStorage], int n) noexcept ORVANE_NONBLOCKING;
    // The channel voices' rows (one per virtual speaker) written to the
    // field's channels, each at its speaker's direction.
    void encodeSpeakers(float (*fieldRows)[chunkStorage], int n) noexcept ORVANE_NONBLOCKING;
    void measureSpeakerEchoes(int n) noexcept ORVANE_NONBLOCKING;

    int order = 0;
    int numChannels = 0;
    const FieldKernels* kernels = nullptr;
    const float* sineTable = nullptr;
    // Field channel c into virtual speaker k: hearGains[k][c].
    alignas(64) float hearGains[maxChannels][fieldGainStride] {};
    unsigned char fieldChannels[maxOutputChannels] {};
    int heardChannels = 0; // the channels of the order the echoes hear
    // Virtual speaker k into field channel c: speakerGains[c][k]; the LFE is
    // not listed.
    alignas(64) float speakerGains[maxOutputChannels][fieldGainStride] {};
    unsigned char positionalSpeakers[maxChannels] {};
    int numPositional = 0;

    // Chunk scratch: the virtual speakers' feeds, and the rows the voices
    // mix into before they are encoded.
    alignas(64) float feeds[maxChannels][chunkStorage] {};
    alignas(64) float voiceRows[maxParticles][chunkStorage] {};
    OwnRows ownRows;
    double speakerWetPeak[maxChannels] {};
};

} // namespace orvane
