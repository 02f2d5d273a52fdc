#pragma once

#include "Realtime.h"

// The layouts the plug-in runs on: six speaker layouts, and Ambisonics
// fields (AmbiX: ACN channel order, SN3D) of orders 1 to 7; where each
// channel's speaker sits. Pure constant lookups, safe from any thread.

namespace orvane
{

enum LayoutKind : int
{
    mono = 0,
    stereo = 1,
    surround51 = 2,
    surround71 = 3,
    surround712 = 4,
    surround714 = 5,
    ambisonic1 = 6,
    ambisonic7 = 12
};

// The speakers of the largest bed: the channel voices, the routing and the
// panned rows never need more. An Ambisonics track runs them on a virtual
// 7.1.4 set.
constexpr int maxChannels = 12;
// The most channels a track has: a 7th-order field.
constexpr int maxOutputChannels = 64;

// The Ambisonics field of an order, 1 to 7.
constexpr LayoutKind ambisonicLayout(int order) noexcept
{
    return static_cast<LayoutKind>(ambisonic1 - 1 + order);
}
constexpr bool isAmbisonic(int kind) noexcept { return kind >= ambisonic1 && kind <= ambisonic7; }
// 1 to 7 for an Ambisonics field, 0 for a speaker layout.
constexpr int ambisonicOrder(int kind) noexcept { return isAmbisonic(kind) ? kind - ambisonic1 + 1 : 0; }
// The speakers the voices play on: the layout's own, or the virtual 7.1.4 set
// of an Ambisonics field.
constexpr LayoutKind speakerLayout(int kind) noexcept
{
    return isAmbisonic(kind) ? surround714 : static_cast<LayoutKind>(kind);
}

enum class SpeakerGroup : int
{
    Front = 0,
    Surround = 1,
    Rear = 2,
    Height = 3,
    Lfe = 4
};

struct SpeakerPosition
{
    SpeakerGroup group = SpeakerGroup::Front;
    bool positional = true; // false only for the LFE: it never receives panned signal
    float azimuth = 0.0f;   // degrees, negative to the listener's left
    float elevation = 0.0f; // degrees above ear level
};

// Display name of a channel in the host's buffer order ("ACN 0" ... of a
// field); "" outside the layout.
const char* channelName(int kind, int index) noexcept;

// Speaker of a channel; the neutral record (Front, positional, 0, 0) outside
// the layout and on a field, which has no speakers.
SpeakerPosition speakerPosition(int kind, int index) noexcept ORVANE_NONBLOCKING;

// 1, 2, 6, 8, 10, 12 for kinds 0..5, (order + 1)^2 for a field; 0 otherwise.
int channelCount(int kind) noexcept ORVANE_NONBLOCKING;

// 3 from 5.1 up, -1 for mono and stereo.
int lfeIndex(int kind) noexcept ORVANE_NONBLOCKING;

// Counts over the channels actually processed: indices past the layout's end
// count as neutral (positional Front) speakers.
int countSpeakersInGroup(int kind, SpeakerGroup group, int numChannels) noexcept;
int countPositionalSpeakers(int kind, int numChannels) noexcept;

} // namespace orvane
