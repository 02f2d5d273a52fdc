#include "AmbisonicOutput.h"

#include "AmbisonicDecoder.h"
#include "Motion.h"
#include "SpatialKernels.h"

#include <algorithm>
#include <iterator>

namespace orvane
{

void AmbisonicOutput::prepare(LayoutKind layout) noexcept
{
    order = ambisonicOrder(layout);
    numChannels = isAmbisonic(layout) ? channelCount(layout) : 0;
    kernels = &fieldKernels();
    sineTable = laneSineTable();
    for (auto& row : hearGains)
        std::fill(std::begin(row), std::end(row), 0.0f);
    for (auto& row : speakerGains)
        std::fill(std::begin(row), std::end(row), 0.0f);
    numPositional = 0;
    if (! isActive())
        return;

    const VirtualSpeakerFeeds feeds = virtualSpeakerFeeds(order);
    heardChannels = std::min(numChannels, ambisonicChannelsOf(feeds.order));
    for (int c = 0; c < numChannels; ++c)
    {
        fieldChannels[c] = static_cast<unsigned char>(c);
        for (int k = 0; k < maxChannels; ++k)
            hearGains[k][c] = feeds.gains[k][c];
    }
    for (int k = 0; k < channelCount(surround714); ++k)
    {
        const SpeakerPosition speaker = speakerPosition(surround714, k);
        if (! speaker.positional)
            continue;
        float gains[maxAmbisonicChannels] {};
        encodeAmbisonic(order, speaker.azimuth, speaker.elevation, gains);
        for (int c = 0; c < numChannels; ++c)
            speakerGains[c][k] = gains[c];
        positionalSpeakers[numPositional++] = static_cast<unsigned char>(k);
    }
}

void AmbisonicOutput::aim(const float* azimuth, const float* elevation, const unsigned char* aims, FieldRampRows ramps,
                          int n, int rampLength, bool snap) const noexcept
{
    kernels->aimVoices(order, sineTable, azimuth, elevation, aims, ramps.gains, ramps.steps, n,
                       static_cast<float>(std::max(rampLength, 1)), snap);
}

void AmbisonicOutput::hear(const float (*field)[chunkStorage], float (*feeds)[chunkStorage], int n) noexcept
{
    kernels->mixRamped(&field[0][0], fieldChannels, heardChannels, &hearGains[0][0], nullptr, maxChannels,
                       &feeds[0][0], n);
}

void AmbisonicOutput::encodeVoices(const float (*voiceRows)[chunkStorage], FieldVoices voices,
                                   float (*field)[chunkStorage], int n) noexcept
{
    kernels->mixRamped(&voiceRows[0][0], voices.voices, voices.count, voices.ramps.gains,
                       voices.ramps.steps, numChannels, &field[0][0], n);
}

void AmbisonicOutput::encodeSpeakers(const float (*speakerRows)[chunkStorage], float (*field)[chunkStorage],
                                     int n) noexcept
{
    kernels->mixRamped(&speakerRows[0][0], positionalSpeakers, numPositional, &speakerGains[0][0],
                       nullptr, numChannels, &field[0][0], n);
}

} // namespace orvane
