#pragma once

#include "DelayLine.h"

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

} // namespace orvane
