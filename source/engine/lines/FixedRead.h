#pragma once

#include "DelayLine.h"

#include <cstddef>

namespace orvane
{

// A voice whose delay stands still reads a run of samples at one fraction:
// the four-point interpolator becomes four fixed weights over contiguous line
// samples, which the kernels apply along time. `x` points at the line sample
// before the first read position; the weights carry `scale` (a voice's gain).
struct FixedRead
{
    const float* x;
    float w[4];
};

// The read of DelayLine::readBehind(writeIndex + s, delay) for s = 0, 1, ...
inline FixedRead fixedReadAt(const DelayLine& line, int writeIndex, double delay, double scale) noexcept
{
    const DelayLine::View view = line.view();
    double p = static_cast<double>(writeIndex) - view.clampDelay(delay);
    if (p < 0.0)
        p += static_cast<double>(view.mask + 1);
    const int i = static_cast<int>(p);
    const double f = p - static_cast<double>(i);

    // The Hermite polynomial of readClamped, gathered by sample.
    FixedRead r {};
    r.x = line.contiguousFrom((i - 1) & view.mask);
    r.w[0] = static_cast<float>(scale * (((-0.5 * f + 1.0) * f - 0.5) * f));
    r.w[1] = static_cast<float>(scale * ((1.5 * f - 2.5) * f * f + 1.0));
    r.w[2] = static_cast<float>(scale * (((-1.5 * f + 2.0) * f + 0.5) * f));
    r.w[3] = static_cast<float>(scale * ((0.5 * f - 0.5) * f * f));
    return r;
}

// The reads of voices whose delay stands still, kept for as long as it does:
// the weights depend only on the delay's fraction and the voice's scale, and
// the first line sample read stays the same distance behind the write. Each
// voice's read is worked out again only when its delay or scale moves, not
// in every chunk. The distance is taken modulo the line's size: forget
// everything when the lines are sized again.
template <int Voices>
struct KeptReads
{
    static constexpr std::size_t numVoices = Voices; // the arrays' size
    double delay[numVoices] {};
    double scale[numVoices] {};
    int back[numVoices] {};
    float weights[numVoices][4] {};

    KeptReads() noexcept { forgetAll(); }
    void forgetAll() noexcept
    {
        for (double& d : delay)
            d = -1.0; // no delay reads less than one sample back
    }

    // The read of DelayLine::readBehind(writeIndex + s, d) times `s`, as
    // fixedReadAt gives it: the first line sample and the four weights.
    struct Read
    {
        const float* x;
        const float* w;
    };
    Read read(int v, const DelayLine& line, int writeIndex, double d, double s) noexcept
    {
        if (d != delay[v] || s != scale[v])
        {
            const FixedRead fresh = fixedReadAt(line, writeIndex, d, s);
            delay[v] = d;
            scale[v] = s;
            back[v] = writeIndex - static_cast<int>(fresh.x - line.contiguousFrom(0));
            for (int i = 0; i < 4; ++i)
                weights[v][i] = fresh.w[i];
        }
        return { line.contiguousFrom((writeIndex - back[v]) & line.view().mask), weights[v] };
    }
};

} // namespace orvane
