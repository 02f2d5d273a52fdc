#pragma once

// How a voice reads its line: gliding with its delay smoother, or with
// Doppler-free crossfading between fixed heads. Shared by every bank.
#include "DopplerFreeReader.h"
#include "FlushTiny.h"
#include "Smoother.h"

#include <algorithm>
#include <cmath>

namespace orvane
{

// Whether a voice reading `delay` samples back reads nothing the next n
// samples write (the interpolator reaches two samples past its position).
inline bool readsPrecedeWrites(double delay, int n) noexcept
{
    return delay > static_cast<double>(n) + 3.0;
}

// The same for a voice whose delay may move during the n samples: a gliding
// delay moves monotonically from its current value to its target; a
// Doppler-free reader reads its target or the position it fades from.
inline bool movingReadsPrecedeWrites(const Smoother& delay, const DopplerFreeReader& reader, int n) noexcept
{
    const double shortest =
        std::min(std::min(delay.current, delay.target), std::min(reader.position, reader.previousPosition));
    return readsPrecedeWrites(shortest, n);
}

// The delay a voice reads at throughout a chunk when it stands still (0 when
// it moves): a settled smoother, or with Doppler-free a reader with no
// crossfade running or about to start. A settled voice's reader follows it.
inline double steadyReadDelay(DopplerFreeReader& reader, const Smoother& delay, bool dopplerFree) noexcept
{
    if (dopplerFree)
    {
        const bool steady = reader.fade >= 1.0f
                            && ! (std::abs(delay.target - reader.position) > DopplerFreeReader::jumpThresholdSamples);
        return steady ? reader.position : 0.0;
    }
    if (! delay.isSettled())
        return 0.0;
    const double d = flushTiny(delay.current);
    reader.snapTo(d);
    return d;
}

// The loop a frozen line circulates: the whole samples nearest the delay
// read, within the line (a NaN delay loops one sample). Read whole, the loop
// passes no interpolator, which would low-pass it on every pass.
inline int frozenLoopLength(double delay, const DelayLine& line) noexcept
{
    const double d = delay > 1.0 ? std::min(delay, line.maxDelay()) : 1.0;
    return static_cast<int>(std::lround(d));
}

// One sample of a voice's read; `line` is a DelayLine or a DelayLineAt.
template <typename Line>
double readVoice(const Line& line, DopplerFreeReader& reader, Smoother& delay, bool dopplerFree,
                 float fadeIncrement) noexcept
{
    if (dopplerFree)
        return reader.crossfade(line, delay.target, fadeIncrement);
    return reader.follow(line, delay.step());
}

} // namespace orvane
