#include "AmbisonicOutput.h"

#include "AmbisonicDecoder.h"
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
    for (auto& row : hearGains)
        std::fill(std::begin(row), std::end(row), 0.0f);
    for (auto& row : speakerGains)
        std::fill(std::begin(row), std::end(row), 0.0f);
    numPositional = 0;
    if (! isActive())
        return;

    const VirtualSpeakerFeeds feeds = virtualSpeakerFeeds(order);
    for (int c = 0; c < numChannels; ++c)
    {
        fieldChannels[c] = static_cast<unsigned char>(c);
        for (int k = 0; k < maxChannels; ++k)
            hearGains[c][k] = feeds.gains[k][c];
    }
    for (int k = 0; k < channelCount(surround714); ++k)
    {
        const SpeakerPosition speaker = speakerPosition(surround714, k);
        if (! speaker.positional)
            continue;
        encodeAmbisonic(order, speaker.azimuth, speaker.elevation, speakerGains[k]);
        positionalSpeakers[numPositional++] = static_cast<unsigned char>(k);
    }
}

void AmbisonicOutput::aim(const float* azimuth, const float* elevation, const unsigned char* aims, FieldRampRows ramps,
                          int n, int rampLength, bool snap) const noexcept
{
    const float perSample = 1.0f / static_cast<float>(std::max(rampLength, 1));
    alignas(64) float target[maxOutputChannels] {};
    for (int k = 0; k < n; ++k)
    {
        if (aims[k] == aimNone)
            continue;
        if (aims[k] == aimPan)
            encodeAmbisonic(order, azimuth[k], elevation[k], target);
        else
            std::fill(target, target + numChannels, 0.0f);
        float* gains = ramps.gains + k * maxOutputChannels;
        float* steps = ramps.steps + k * maxOutputChannels;
        for (int c = 0; c < numChannels; ++c)
        {
            if (snap)
            {
                gains[c] = target[c];
                steps[c] = 0.0f;
            }
            else
                steps[c] = (target[c] - gains[c]) * perSample;
        }
    }
}

void AmbisonicOutput::hear(const float (*field)[chunkStorage], float (*feeds)[chunkStorage], int n) noexcept
{
    kernels->mixRamped(&field[0][0], chunkStorage, fieldChannels, numChannels, &hearGains[0][0], nullptr, hearStride,
                       maxChannels, &feeds[0][0], chunkStorage, n);
}

void AmbisonicOutput::encodeVoices(const float (*voiceRows)[chunkStorage], FieldVoices voices,
                                   float (*field)[chunkStorage], int n) noexcept
{
    kernels->mixRamped(&voiceRows[0][0], chunkStorage, voices.voices, voices.count, voices.ramps.gains,
                       voices.ramps.steps, maxOutputChannels, numChannels, &field[0][0], chunkStorage, n);
}

void AmbisonicOutput::encodeSpeakers(const float (*speakerRows)[chunkStorage], float (*field)[chunkStorage],
                                     int n) noexcept
{
    kernels->mixRamped(&speakerRows[0][0], chunkStorage, positionalSpeakers, numPositional, &speakerGains[0][0],
                       nullptr, maxOutputChannels, numChannels, &field[0][0], chunkStorage, n);
}

} // namespace orvane
