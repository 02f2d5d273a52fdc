#pragma once

// How the voices reach a track's channels. Each kind of track has an output
// of its own: its speakers (SpeakerOutput), a stereo track that may render
// for headphones (HeadphoneOutput), an Ambisonics field (AmbisonicOutput).
// An output prepares for its layout, names the speakers the voices play on,
// turns the track's input into the rows the echoes hear, and writes the
// track's wet rows from what the voices mixed. The engine picks one when it
// prepares and knows nothing else of it, so a new kind of track is a new
// output, not a change across the engine.

#include "Chunk.h"
#include "EngineSettings.h"
#include "Layouts.h"
#include "Realtime.h"

namespace orvane
{

class AmbisonicOutput;

// A bank's placement ramps as an output that places voices walks them: a
// row per output channel, fieldGainStride floats apart (see FieldKernels.h).
struct FieldRampRows
{
    float* gains;
    float* steps;
};

// The voices a bank mixes this chunk, each into a row of its own, and their
// placement ramps.
struct FieldVoices
{
    const unsigned char* voices = nullptr;
    int count = 0;
    FieldRampRows ramps {};
};

// What plays this chunk: the mode, and the taps' or particles' voices.
struct PlayingVoices
{
    int mode;
    FieldVoices placed;
};

// A chunk of the track: its input rows, read before anything is written, and
// the wet rows an output fills, numChannels of each.
struct TrackRows
{
    float (*input)[chunkStorage];
    float (*wet)[chunkStorage];
    int numChannels;
    int n;
};

// A chunk as the voices see it: the rows they hear (one per channel of the
// speakers they play on), the rows they mix into, and how many channels.
struct VoiceRows
{
    const float (*heard)[chunkStorage];
    float (*mixed)[chunkStorage];
    int channels;
    OwnRows* ownRows = nullptr; // set when each voice mixes into a row of its own
};

class VoiceOutput
{
public:
    virtual ~VoiceOutput() = default;

    // Allocates if it must, so never on the audio thread.
    virtual void prepare(double sampleRate, LayoutKind hostLayout) = 0;
    // The most channels of a track it processes.
    virtual int maxTrackChannels() const noexcept ORVANE_NONBLOCKING { return maxChannels; }

    // Block step: follows the settings; `immediately` on the first block
    // after prepare. True when the rendering changed, so the voices' pans
    // snap to it.
    virtual bool follow(const EngineSettings&, bool) noexcept ORVANE_NONBLOCKING { return false; }
    // The speakers the voices play on; how many of them the channel voices
    // and the panned voices reach on a track of numChannels.
    virtual LayoutKind voiceLayout() const noexcept ORVANE_NONBLOCKING = 0;
    virtual int channelVoices(int numChannels) const noexcept ORVANE_NONBLOCKING { return numChannels; }
    virtual int panRows(int numChannels) const noexcept ORVANE_NONBLOCKING { return numChannels; }
    // The output that places taps and particles at their directions itself
    // (they aim at it, and each mixes into a row of its own); null when they
    // pan onto the speakers.
    virtual const AmbisonicOutput* placer() const noexcept ORVANE_NONBLOCKING { return nullptr; }

    // The echo meters of a block: one per speaker the voices play on and
    // the total, from the peaks of the track's wet rows and their sum; by
    // default those themselves. clearMeters starts the next block's.
    virtual const double* echoPeaks(const double* trackWetPeaks) const noexcept ORVANE_NONBLOCKING
    {
        return trackWetPeaks;
    }
    virtual double totalEchoPeak(const double*, double summedTrackWet) const noexcept ORVANE_NONBLOCKING
    {
        return summedTrackWet;
    }
    virtual void clearMeters() noexcept ORVANE_NONBLOCKING {}

    // Chunk step, before the voices run.
    virtual VoiceRows startChunk(const TrackRows& track, const PlayingVoices& voices) noexcept ORVANE_NONBLOCKING = 0;
    // Chunk step, after they ran: the track's wet rows.
    virtual void finishChunk(const TrackRows& track, const PlayingVoices& voices) noexcept ORVANE_NONBLOCKING = 0;
};

} // namespace orvane
