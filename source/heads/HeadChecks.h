#pragma once

// Whether a measured set can be a head to listen through, and if not, what
// to tell the listener: the text is shown as it is in the editor.

#include "MeasuredHead.h"

#include <string>

namespace orvane::heads
{

constexpr double lowestSampleRate = 8000.0;
constexpr double highestSampleRate = 384000.0;
// A head and its pinnae ring for a few milliseconds; a response of more than
// about 85 ms at 384 kHz (0.7 s at 48 kHz) holds a room, not a head, and its
// analysis alone would cost seconds.
constexpr int longestMeasuredLength = 32768;
// The most directions a head may have: the densest sets measured have about
// 12 000. The design weighs each against a lattice of points on the sphere
// and analyses every response, so this bounds a load to a few seconds.
constexpr int mostDirections = 16384;
// How far a virtual speaker may lie from the nearest measured direction.
// 30 degrees is the spacing of the front speakers themselves: a set measured
// on a grid of 15 or 20 degrees passes everywhere, while one that has nothing
// nearer a speaker than that would give it the cues of a direction the
// listener tells apart from the speaker's own (and a set measured at ear
// level only has nothing for the height speakers).
constexpr double coverageLimitDegrees = 30.0;

// "" when the set is usable; otherwise one sentence naming the fault. Each
// of the file's delays lies from 0 to longestHeadDelaySeconds at its rate
// (HrtfResponses.h), what a head's responses can start apart.
std::string headFault(const MeasuredHead& head);

} // namespace orvane::heads
