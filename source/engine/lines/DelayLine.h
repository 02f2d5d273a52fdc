#pragma once

#include "FlushTiny.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace orvane
{

// A ring buffer of floats with a power-of-two size, so wrapping is a mask,
// read through a 4-point Hermite (Catmull-Rom) interpolator.
class DelayLine
{
public:
    // Sizes the line for `seconds` of audio plus the interpolator's look-ahead.
    // The only place that allocates; a second prepare at the same or a lower
    // rate reuses the storage.
    void prepare(double sampleRate, double seconds)
    {
        const double wanted = std::max(sampleRate * seconds, 2.0) + lookAheadSamples;
        int size = lookAheadSamples;
        while (static_cast<double>(size) < wanted)
            size *= 2;
        samples.assign(static_cast<std::size_t>(size + guardSamples), 0.0f);
        mask = size - 1;
        writeIndex = 0;
        longestDelay = static_cast<double>(size - lookAheadSamples);
    }

    void clear() noexcept
    {
        std::fill(samples.begin(), samples.end(), 0.0f);
        writeIndex = 0;
    }

    // The value `delay` samples behind the next write. A delay of exactly 1
    // returns the sample written one step earlier; every voice reads before it
    // writes in the same sample, so 1 is the shortest delay there is.
    double read(double delay) const noexcept { return readBehind(writeIndex, delay); }

    // The value `delay` samples behind position `index`, read as read() would
    // read it when the next write goes to `index`: lets a voice read ahead of
    // the writes while those samples are known not to be read.
    double readBehind(int index, double delay) const noexcept { return view().readBehind(index, delay); }

    // The line's storage as plain values, for loops that read many samples
    // between writes: copied into locals, nothing they store can alias it.
    struct View
    {
        const float* data;
        int mask;
        double longestDelay;

        // Written so that a NaN delay reads one sample back.
        double clampDelay(double delay) const noexcept
        {
            return delay > 1.0 ? (delay < longestDelay ? delay : longestDelay) : 1.0;
        }

        double readBehind(int index, double delay) const noexcept { return readClamped(index, clampDelay(delay)); }

        // `d` already clamped by clampDelay.
        double readClamped(int index, double d) const noexcept
        {
            // d never exceeds the line's length, so one wrap is enough.
            double p = static_cast<double>(index) - d;
            if (p < 0.0)
                p += static_cast<double>(mask + 1);
            const int i = static_cast<int>(p);
            const double f = p - static_cast<double>(i);

            const double xm1 = data[(i - 1) & mask];
            const double x0 = data[i & mask];
            const double x1 = data[(i + 1) & mask];
            const double x2 = data[(i + 2) & mask];

            const double c1 = 0.5 * (x1 - xm1);
            const double c2 = xm1 - 2.5 * x0 + 2.0 * x1 - 0.5 * x2;
            const double c3 = 1.5 * (x0 - x1) + 0.5 * (x2 - xm1);
            return ((c3 * f + c2) * f + c1) * f + x0;
        }
    };
    View view() const noexcept { return { samples.data(), mask, longestDelay }; }

    // Reading many samples in a row without wrapping: the first `guardSamples`
    // samples of the line are kept again past its end, so from any index in
    // 0..size() that many samples follow contiguously.
    static constexpr int guardSamples = 96;
    const float* contiguousFrom(int index) const noexcept { return samples.data() + index; }

    // Where the next write goes, and the position `ahead` writes later.
    int nextWriteIndex() const noexcept { return writeIndex; }
    int indexAfter(int ahead) const noexcept { return (writeIndex + ahead) & mask; }

    // A value that is not finite, or too large for a float, is written as 0.
    void write(double value) noexcept
    {
        constexpr double largestFloat = std::numeric_limits<float>::max();
        const float v = static_cast<float>(flushTinyAndNonFinite(value, largestFloat));
        samples[static_cast<std::size_t>(writeIndex)] = v;
        if (writeIndex < guardSamples)
            samples[static_cast<std::size_t>(writeIndex + mask + 1)] = v;
        writeIndex = (writeIndex + 1) & mask;
    }

    // Writes n values that are already fit for the line (finite, within a
    // float's range, tiny values flushed), as n calls of write() would.
    void writeBlock(const float* values, int n) noexcept
    {
        const int size = mask + 1;
        const int first = std::min(n, size - writeIndex);
        std::copy(values, values + first, samples.begin() + writeIndex);
        std::copy(values + first, values + n, samples.begin());
        // The guard past the end repeats the line's first samples.
        const int end = writeIndex + n;
        if (writeIndex < guardSamples)
            std::copy(samples.begin() + writeIndex, samples.begin() + std::min(end, guardSamples),
                      samples.begin() + size + writeIndex);
        if (end > size)
            std::copy(samples.begin(), samples.begin() + std::min(end - size, guardSamples), samples.begin() + size);
        writeIndex = end & mask;
    }

    // Where the next n values can be written in place, when writeBlock would
    // only copy them there (no wrap, no guard to repeat them in); null
    // otherwise. Values written there, all fit for the line, are kept by
    // keepWritten(n).
    float* nextBlockInPlace(int n) noexcept
    {
        return writeIndex >= guardSamples && writeIndex + n <= mask + 1 ? samples.data() + writeIndex : nullptr;
    }
    void keepWritten(int n) noexcept { writeIndex = (writeIndex + n) & mask; }

    // The sample `behind` writes before the next one, exactly as it was
    // written: a loop that copies it on neither loses nor colours it.
    float writtenBehind(int behind) const noexcept
    {
        return samples[static_cast<std::size_t>((writeIndex - behind) & mask)];
    }

    // Writes the n samples (n <= guardSamples) that stand `loop` writes
    // behind (loop >= n) as they were written: a held loop goes round once
    // more. `scratch` holds n samples, since the copy may overlap where it
    // lands.
    void repeatLoop(int loop, int n, float* scratch) noexcept
    {
        const float* looped = contiguousFrom(indexAfter(-loop));
        std::copy(looped, looped + n, scratch);
        writeBlock(scratch, n);
    }

    // The largest delay in samples that may be read.
    double maxDelay() const noexcept { return longestDelay; }
    int size() const noexcept { return mask + 1; }

private:
    // The interpolator reads up to two samples past the integer position.
    static constexpr int lookAheadSamples = 4;

    std::vector<float> samples = std::vector<float>(lookAheadSamples + guardSamples, 0.0f);
    int mask = lookAheadSamples - 1;
    int writeIndex = 0;
    double longestDelay = 1.0; // an unprepared line reads silence one sample back
};

} // namespace orvane
