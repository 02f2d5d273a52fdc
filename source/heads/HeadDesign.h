#pragma once

// Designing the virtual speakers' responses from a measured head, by the
// rules the compiled-in heads are made with (tools/hrtf-tables).

#include "DesignedHead.h"
#include "HrtfResponses.h"
#include "MeasuredHead.h"

#include <string>

namespace orvane::heads
{

// The longest designed response. The renderer's cost grows with it: 256
// taps cost it about eight times the compiled-in heads' 32, still a few per
// cent of a core at 48 kHz, and at 44.1 to 48 kHz they reach 5.3 to 5.8 ms,
// past the head's and pinnae's ringing, which minimum phase gathers into
// the first millisecond or two. A longer measured response holds the room
// and the measuring chain, not more of the head.
constexpr int longestDesignedLength = 256;
static_assert(longestDesignedLength <= longestHeadTaps, "the headphones take every designed head");

// What is cut from a designed response's tail: it is kept until what follows
// holds less than this share of its energy (-40 dB), over every speaker and
// ear, in whole groups of 8 taps.
constexpr double droppedTailEnergy = 1e-4;

struct HeadLoad
{
    bool ok = false;
    std::string message; // for the listener when not ok: what is wrong with the file
    DesignedHead head;
};

// Checks the set (headFault) and designs it: each measured response's onset
// (onsetOf) plus the file's own delay becomes its delay, the rest is made
// minimum-phase, each virtual speaker is mixed from the measured directions
// around it (blendFor), taps and delays alike, diffuse-field equalised
// (diffuseFieldEqualiser), cut to length and refused when it does not behave
// as a head (speakers on the two sides reaching the same ear first, an
// interaural delay beside the head outside 0.3 to 1 ms, responses starting
// more than longestHeadDelaySeconds apart). A head whose ears
// are the wrong way round as a whole is taken as it is, and heard mirrored.
HeadLoad designHead(const MeasuredHead& measured);

} // namespace orvane::heads
