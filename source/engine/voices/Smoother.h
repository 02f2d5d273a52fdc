#pragma once

#include "FlushTiny.h"

#include <cmath>

namespace orvane
{

// A one-pole glide toward a target: after one time constant it has covered
// 63 % of the way, after five about 99 %.
struct Smoother
{
    double coefficient = 1.0;
    double current = 0.0;
    double target = 0.0;

    void prepare(double sampleRate, double timeConstantSeconds) noexcept
    {
        coefficient = sampleRate > 0.0 ? 1.0 - std::exp(-1.0 / (timeConstantSeconds * sampleRate)) : 1.0;
    }

    void snapToTarget() noexcept { current = target; }

    // Whether step() has stopped moving: once a step leaves the value where it
    // is (the very same number, neither below nor above it), every further
    // step does too, and step() returns the same value.
    bool isSettled() const noexcept
    {
        const double next = current + (target - current) * coefficient;
        return std::islessequal(next, current) && std::isgreaterequal(next, current);
    }

    // The stored value keeps its tail so the glide stays exact; only what
    // leaves the smoother is flushed.
    double step() noexcept
    {
        current += (target - current) * coefficient;
        return flushTiny(current);
    }
};

} // namespace orvane
