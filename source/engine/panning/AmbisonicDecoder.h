#pragma once

#include "AmbisonicEncoder.h"
#include "Layouts.h"
#include "Realtime.h"

// How an Ambisonics track is heard by the echoes: as the twelve channels of a
// virtual 7.1.4 set, each the field picked up by a virtual microphone aimed
// at that speaker's direction. A microphone is a beam: weighted by max-rE
// (the weights that gather a source's energy closest round its direction),
// with no inversion of the speakers' harmonics, which is ill-conditioned for
// a set this irregular (four height speakers, none below).
//
// The beams are of second order at most, whatever the track's order: seven
// ear-level and four height speakers resolve no finer, and narrower beams
// leave holes between them (at seventh order a source midway between two
// speakers reaches the feeds 6 dB weaker than one on a speaker). Second-order
// beams reach every direction within about a dB. They are scaled so that a
// wave's power, averaged over every direction, arrives whole in the feeds,
// as a 7.1.4 track a constant-power panner made would carry it; so every
// track order is heard at the same level. The LFE hears nothing.

namespace orvane
{

// The max-rE weight of each degree 0..order (index = degree).
void maxReWeights(int order, double* weights) noexcept;

// The gains by which the ambisonicChannelsOf(order) channels of the track
// feed a virtual microphone aimed at the direction (the engine's degrees).
void virtualMicrophone(int order, double azimuthDegrees, double elevationDegrees, float* gains) noexcept
    ORVANE_NONBLOCKING;

// The order the echoes hear a track of `order` at.
constexpr int hearingOrder(int order) noexcept { return order < 2 ? order : 2; }

// Row c: the gains of the track's channels into channel c of a 7.1.4 set
// (all zero for its LFE, and past the hearing order's channels).
struct VirtualSpeakerFeeds
{
    int order = 0; // the hearing order
    float gains[maxChannels][maxAmbisonicChannels] {};
};
VirtualSpeakerFeeds virtualSpeakerFeeds(int order) noexcept ORVANE_NONBLOCKING;

} // namespace orvane
