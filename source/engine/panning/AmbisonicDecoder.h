#pragma once

#include "AmbisonicEncoder.h"
#include "Layouts.h"
#include "Realtime.h"

// How an Ambisonics track is heard by the echoes: as the twelve channels of a
// virtual 7.1.4 set, each the field picked up by a virtual microphone aimed
// at that speaker's direction. A microphone of the track's order is a beam:
// weighted by max-rE (the weights that gather a source's energy closest round
// its direction) and scaled to unit gain on its axis, so a source at a
// speaker's direction reaches that speaker's feed at its own level, and
// every feed hears every direction by the same law, whatever the speakers'
// spacing. The set is irregular (four height speakers, none below), where a
// decoder that inverts the speakers' harmonics is ill-conditioned; beams need
// no inversion. The LFE hears nothing.

namespace orvane
{

// The max-rE weight of each degree 0..order (index = degree).
void maxReWeights(int order, double* weights) noexcept;

// The gains by which the ambisonicChannelsOf(order) channels of the track
// feed a virtual microphone aimed at the direction (the engine's degrees).
void virtualMicrophone(int order, double azimuthDegrees, double elevationDegrees, float* gains) noexcept
    ORVANE_NONBLOCKING;

// Row c: the gains of the track's channels into channel c of a 7.1.4 set
// (all zero for its LFE).
struct VirtualSpeakerFeeds
{
    int order = 0;
    float gains[maxChannels][maxAmbisonicChannels] {};
};
VirtualSpeakerFeeds virtualSpeakerFeeds(int order) noexcept ORVANE_NONBLOCKING;

} // namespace orvane
