#pragma once

#include "Realtime.h"

// The six speaker layouts the plug-in runs on, and where each channel's
// speaker sits. Pure constant lookups, safe from any thread.

namespace orvane
{

enum LayoutKind : int
{
    mono = 0,
    stereo = 1,
    surround51 = 2,
    surround71 = 3,
    surround712 = 4,
    surround714 = 5
};

constexpr int maxChannels = 12;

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

// Display name of a channel in the host's buffer order; "" outside the layout.
const char* channelName(int kind, int index) noexcept;

// Speaker of a channel; the neutral record (Front, positional, 0, 0) outside the layout.
SpeakerPosition speakerPosition(int kind, int index) noexcept ORVANE_NONBLOCKING;

// 1, 2, 6, 8, 10, 12 for kinds 0..5; 0 otherwise.
int channelCount(int kind) noexcept ORVANE_NONBLOCKING;

// 3 from 5.1 up, -1 for mono and stereo.
int lfeIndex(int kind) noexcept;

// Counts over the channels actually processed: indices past the layout's end
// count as neutral (positional Front) speakers.
int countSpeakersInGroup(int kind, SpeakerGroup group, int numChannels) noexcept;
int countPositionalSpeakers(int kind, int numChannels) noexcept;

} // namespace orvane
