/*
 * Decodes a field into virtual speaker feeds for the echo voices and encodes what they play back
 * into the field. Prepare fills two constant gain matrices; each chunk then runs startChunk, the
 * voices, and finishChunk, which share feeds and voiceRows. Mode 0 encodes one row per virtual
 * speaker through the constant gains, while other modes encode the placed voices through the ramps
 * that aim has set.
 */
#include "AmbisonicOutput.h"

#include "AmbisonicDecoder.h"
#include "Motion.h"
#include "SpatialKernels.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace orvane
{

void AmbisonicOutput::prepare(double, LayoutKind layout)
{
    order = ambisonicOrder(layout);
    numChannels = isAmbisonic(layout) ? channelCount(layout) : 0;
    kernels = &fieldKernels();
    sineTable = laneSineTable();
    for (auto& row : hearGains)
        std::fill(std::begin(row), std::end(row), 0.0f);
    for (auto& row : speakerGains)
        std::fill(std::begin(row), std::end(row), 0.0f);
    // Everything above is reset before the early return, so a change to a speaker layout leaves no
    // gains of the earlier field behind.
    numPositional = 0;
    if (! isActive())
        return;

    const VirtualSpeakerFeeds microphones = virtualSpeakerFeeds(order);
    heardChannels = std::min(numChannels, ambisonicChannelsOf(microphones.order));
    for (int c = 0; c < numChannels; ++c)
    {
        fieldChannels[c] = static_cast<unsigned char>(c);
        for (int k = 0; k < maxChannels; ++k)
            hearGains[k][c] = microphones.gains[k][c];
    }
    for (int k = 0; k < channelCount(surround714); ++k)
    {
        const SpeakerPosition speaker = speakerPosition(surround714, k);
        if (! speaker.positional)
            continue;
        float gains[maxAmbisonicChannels] {};
        encodeAmbisonic(order, speaker.azimuth, speaker.elevation, gains);
        // Stored with the field channel as the row, because mixRamped takes a row of gains per
        // output and a column per input; hearGains is laid out the other way round for the same
        // reason.
        for (int c = 0; c < numChannels; ++c)
            speakerGains[c][k] = gains[c];
        positionalSpeakers[numPositional++] = static_cast<unsigned char>(k);
    }
}

void AmbisonicOutput::aim(const float* azimuth, const float* elevation, const unsigned char* aims, FieldRampRows ramps,
                          int n, int rampLength, bool snap) const noexcept
{
    // The length is held to at least 1, so the kernel is never given a ramp of no samples.
    kernels->aimVoices(order, sineTable, azimuth, elevation, aims, ramps.gains, ramps.steps, n,
                       static_cast<float>(std::max(rampLength, 1)), snap);
}

VoiceRows AmbisonicOutput::startChunk(const TrackRows& track, const PlayingVoices& voices) noexcept
{
    // Channels the host did not give are silence.
    for (int c = track.numChannels; c < numChannels; ++c)
        std::fill(track.input[c], track.input[c] + track.n, 0.0f);
    // Has to follow the clearing above: it reads heardChannels rows however few the host gave.
    hear(track.input, track.n);
    // Taps mix into their rows; the particles see to their own.
    if (voices.mode == 1)
        for (int i = 0; i < voices.placed.count; ++i)
        {
            // Rows are indexed by voice number, not by place in the list, which is how
            // encodeVoices finds them again.
            float* row = voiceRows[voices.placed.voices[i]];
            std::fill(row, row + track.n, 0.0f);
        }
    return { feeds, voiceRows, maxChannels, voices.mode != 0 ? &ownRows : nullptr };
}

void AmbisonicOutput::finishChunk(const TrackRows& track, const PlayingVoices& voices) noexcept
{
    if (voices.mode != 0)
    {
        // Here the rows belong to voices rather than speakers, so the speaker meters are left as
        // they are.
        encodeVoices(voices.placed, track.wet, track.n);
        return;
    }
    measureSpeakerEchoes(track.n);
    encodeSpeakers(track.wet, track.n);
}

void AmbisonicOutput::measureSpeakerEchoes(int n) noexcept
{
    for (int k = 0; k < maxChannels; ++k)
    {
        if (k == lfeIndex(surround714))
            continue;
        // Starts from the held peak, so the meter spans chunks until clearMeters.
        double peak = speakerWetPeak[k];
        for (int s = 0; s < n; ++s)
            peak = std::max(peak, std::abs(static_cast<double>(voiceRows[k][s])));
        speakerWetPeak[k] = peak;
    }
}

void AmbisonicOutput::clearMeters() noexcept
{
    std::fill(std::begin(speakerWetPeak), std::end(speakerWetPeak), 0.0);
}

void AmbisonicOutput::hear(const float (*fieldRows)[chunkStorage], int n) noexcept
{
    // Null steps mean the gains stay constant through the chunk.
    kernels->mixRamped(&fieldRows[0][0], fieldChannels, heardChannels, &hearGains[0][0], nullptr, maxChannels,
                       &feeds[0][0], n);
}

void AmbisonicOutput::encodeVoices(FieldVoices placed, float (*fieldRows)[chunkStorage], int n) noexcept
{
    kernels->mixRamped(&voiceRows[0][0], placed.voices, placed.count, placed.ramps.gains, placed.ramps.steps,
                       numChannels, &fieldRows[0][0], n);
}

void AmbisonicOutput::encodeSpeakers(float (*fieldRows)[chunkStorage], int n) noexcept
{
    // The list skips the LFE, so its row never reaches the field.
    kernels->mixRamped(&voiceRows[0][0], positionalSpeakers, numPositional, &speakerGains[0][0], nullptr,
                       numChannels, &fieldRows[0][0], n);
}

} // namespace orvane
