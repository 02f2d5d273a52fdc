// The voice kernels, compiled once per instruction set by Highway's
// foreach_target: this file includes itself once for every target.
#undef HWY_TARGET_INCLUDE
// Highway includes this name again for each target, so it has to lead back to this same file;
// after a rename the old name would fail to build or pull in the wrong code.
#define HWY_TARGET_INCLUDE "VoiceKernels.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>
#include <hwy/contrib/math/math-inl.h>

#include "VoiceKernels.h"
#include "AirKernels-inl.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Code from here to HWY_AFTER_NAMESPACE is compiled with the current target's instructions
// switched on. Each pass puts the same names into its own HWY_NAMESPACE, which keeps the repeated
// definitions from clashing.
HWY_BEFORE_NAMESPACE();
namespace orvane
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;
using Floats = hn::ScalableTag<float>;

// a x b + c rounded twice, never fused: every instruction set then computes
// every sample bit for bit alike, so a render does not depend on the CPU.
template <typename V>
HWY_INLINE V mulAdd(V a, V b, V c)
{
    return hn::Add(hn::Mul(a, b), c);
}

// The four weights of a fixed read, each in every lane.
struct FixedWeights
{
    using V = decltype(hn::Zero(Floats()));
    // w0 weighs the earliest of the four neighbouring samples and w3 the latest.
    V w0, w1, w2, w3;

    // Reads w[0] to w[3] once, so a loop over the block keeps the weights in registers.
    explicit FixedWeights(const float* w)
        : w0(hn::Set(Floats(), w[0])), w1(hn::Set(Floats(), w[1])), w2(hn::Set(Floats(), w[2])),
          w3(hn::Set(Floats(), w[3]))
    {
    }

    // The read for the lanes' samples starting at x + 1.
    HWY_INLINE V readAt(const float* x) const
    {
        // Lane k gets w0 x[k] + w1 x[k + 1] + w2 x[k + 2] + w3 x[k + 3]; weights 0, 1, 0, 0 return
        // x[k + 1] itself. The four overlapping loads touch three floats more than one vector
        // holds. The order of the additions is part of the result's exact bits.
        const Floats d;
        auto v = hn::Mul(w0, hn::LoadU(d, x));
        v = mulAdd(w1, hn::LoadU(d, x + 1), v);
        v = mulAdd(w2, hn::LoadU(d, x + 2), v);
        return mulAdd(w3, hn::LoadU(d, x + 3), v);
    }
};

// Works in whole vectors with no scalar tail, so n is in effect rounded up to the vector width and
// both arrays need that room. With n = 20 and 16 lanes it writes y[0..31] and reads x[0..34].
void readFixed(const float* x, const float* w, float* y, int n) noexcept ORVANE_NONBLOCKING
{
    const Floats d;
    const FixedWeights weights(w);
    const int lanes = static_cast<int>(hn::Lanes(d));
    for (int s = 0; s < n; s += lanes)
        hn::StoreU(weights.readAt(x + s), d, y + s);
}

// Reads both heads with their own weights and blends them sample by sample. A fade of 0 gives a,
// and 0.25 between a = 2 and b = 6 gives 0.25 x 4 + 2 = 3. Like readFixed it runs in whole
// vectors, so fade must also be readable up to the rounded length.
void readCrossfade(const float* xa, const float* wa, const float* xb, const float* wb, const float* fade, float* y,
                   int n) noexcept ORVANE_NONBLOCKING
{
    const Floats d;
    const FixedWeights weightsA(wa), weightsB(wb);
    const int lanes = static_cast<int>(hn::Lanes(d));
    for (int s = 0; s < n; s += lanes)
    {
        const auto a = weightsA.readAt(xa + s);
        const auto b = weightsB.readAt(xb + s);
        // a + fade (b - a): the faded-out head's share falls as the new one's rises.
        hn::StoreU(mulAdd(hn::LoadU(d, fade + s), hn::Sub(b, a), a), d, y + s);
    }
}

// Where n single steps leave the listed ramps.
HWY_INLINE void advanceRamps(const VoiceRamps& r, int n)
{
    // Uses the true n, not the length rounded up to vectors, so the next block starts at the right
    // gain even where a loop ran past the end. From gain 0.2 with step 0.01, 64 samples leave
    // 0.84. The steps stay as they are, and a channel listed twice would advance twice.
    for (int i = 0; i < r.count; ++i)
    {
        const int c = r.channels[i];
        r.gains[c] += r.steps[c] * static_cast<float>(n);
    }
}

// The index i is a place in the voice's channel list, not a channel. With channels {2, 5} and a
// stride of 64, i = 1 gives wet + 320.
HWY_INLINE float* wetRow(const VoiceRamps& r, int i)
{
    return r.wet + r.channels[i] * r.wetStride;
}

// A voice's ramps on `Count` speakers, held in registers for one pass.
template <int Count>
struct RampsInRegisters
{
    using V = decltype(hn::Zero(Floats()));
    // An array may not have length 0, so a voice on no speakers still gets one unused element.
    V gain[Count > 0 ? Count : 1], step[Count > 0 ? Count : 1];
    float* rows[Count > 0 ? Count : 1];

    // Takes a copy of the gains as they stand before the block, so it must be built before
    // advanceRamps moves them. The voice must list at least Count channels.
    explicit RampsInRegisters(const VoiceRamps& r)
    {
        const Floats d;
        for (int i = 0; i < Count; ++i)
        {
            const int c = r.channels[i];
            gain[i] = hn::Set(d, r.gains[c]);
            step[i] = hn::Set(d, r.steps[c]);
            rows[i] = wetRow(r, i);
        }
    }

    // Adds y, the samples from s on, into every row at the ramps' gains.
    HWY_INLINE void mix(int s, V y, V position) const
    {
        // The position is s + 1 in the first lane, so the first sample is already one step along
        // and sample n - 1 gets gain + step x n, the value advanceRamps computes for the next
        // block. The rows are added to, so they must hold valid samples beforehand.
        const Floats d;
        for (int i = 0; i < Count; ++i)
        {
            const auto g = mulAdd(step[i], position, gain[i]);
            hn::StoreU(mulAdd(g, y, hn::LoadU(d, rows[i] + s)), d, rows[i] + s);
        }
    }
};

// sumAndMix for a voice on `Count` speakers: y is loaded once for all of
// them.
template <int Count>
HWY_INLINE void sumAndMixOn(const float* y, float* sum, const VoiceRamps& ramps, int n)
{
    const Floats d;
    const int lanes = static_cast<int>(hn::Lanes(d));
    const RampsInRegisters<Count> held(ramps);
    const auto lanesAsFloat = hn::Set(d, static_cast<float>(lanes));
    // Positions count from 1: with 8 lanes the first vector holds 1 to 8 and the next 9 to 16.
    // These whole numbers are exact in a float, so adding the lane count brings in no drift.
    auto position = hn::Iota(d, 1.0f);
    for (int s = 0; s < n; s += lanes)
    {
        const auto v = hn::LoadU(d, y + s);
        // The sum is optional here: a null pointer skips it and only the speaker rows are fed.
        if (sum != nullptr)
            hn::StoreU(hn::Add(hn::LoadU(d, sum + s), v), d, sum + s);
        held.mix(s, v, position);
        position = hn::Add(position, lanesAsFloat);
    }
    // Runs after the loop, since the ramps held in registers still count from the block's starting
    // gains.
    advanceRamps(ramps, n);
}

// One to six speakers go to a version with a fixed count, which visits each block position once
// and feeds all rows there. Zero speakers, or more than six, take the general loops below, which
// do the same arithmetic one row at a time. With zero, only the sum is fed. y, sum and the rows
// must have room up to a whole vector.
void sumAndMix(const float* y, float* sum, const VoiceRamps& ramps, int n) noexcept ORVANE_NONBLOCKING
{
    switch (ramps.count)
    {
        case 1: sumAndMixOn<1>(y, sum, ramps, n); return;
        case 2: sumAndMixOn<2>(y, sum, ramps, n); return;
        case 3: sumAndMixOn<3>(y, sum, ramps, n); return;
        case 4: sumAndMixOn<4>(y, sum, ramps, n); return;
        case 5: sumAndMixOn<5>(y, sum, ramps, n); return;
        case 6: sumAndMixOn<6>(y, sum, ramps, n); return;
        default: break;
    }
    const Floats d;
    const int lanes = static_cast<int>(hn::Lanes(d));
    if (sum != nullptr)
        for (int s = 0; s < n; s += lanes)
            hn::StoreU(hn::Add(hn::LoadU(d, sum + s), hn::LoadU(d, y + s)), d, sum + s);

    // The ramp's gain at sample s is gain + step (s + 1), computed afresh
    // for every sample rather than summed step by step, so it is the same
    // whatever the vector width.
    const auto lanesAsFloat = hn::Set(d, static_cast<float>(lanes));
    // Each row walks the whole block again and reloads y, so y must not overlap a row being
    // written.
    for (int i = 0; i < ramps.count; ++i)
    {
        float* row = wetRow(ramps, i);
        const auto step = hn::Set(d, ramps.steps[ramps.channels[i]]);
        const auto gain = hn::Set(d, ramps.gains[ramps.channels[i]]);
        auto position = hn::Iota(d, 1.0f);
        for (int s = 0; s < n; s += lanes)
        {
            const auto g = mulAdd(step, position, gain);
            hn::StoreU(mulAdd(g, hn::LoadU(d, y + s), hn::LoadU(d, row + s)), d, row + s);
            position = hn::Add(position, lanesAsFloat);
        }
    }
    advanceRamps(ramps, n);
}

// One voice on `Count` speakers: the read, the sum and the ramps in one pass,
// the ramps' gains and steps held in registers.
template <int Count>
HWY_INLINE void readSumAndMixOn(const float* x, const float* w, float* sum, const VoiceRamps& ramps, int n)
{
    // Does the work of readFixed followed by sumAndMixOn, but the read goes straight from register
    // to sum and rows and is never stored. Unlike there, sum must not be null.
    const Floats d;
    const int lanes = static_cast<int>(hn::Lanes(d));
    const FixedWeights weights(w);
    const RampsInRegisters<Count> held(ramps);
    const auto lanesAsFloat = hn::Set(d, static_cast<float>(lanes));
    auto position = hn::Iota(d, 1.0f);
    for (int s = 0; s < n; s += lanes)
    {
        const auto y = weights.readAt(x + s);
        hn::StoreU(hn::Add(hn::LoadU(d, sum + s), y), d, sum + s);
        held.mix(s, y, position);
        position = hn::Add(position, lanesAsFloat);
    }
    advanceRamps(ramps, n);
}

// Keeps the plain read in y while adding it to sum, for a voice with no ramps to apply in this
// pass. Here sum is required, and y and sum are written up to a whole vector.
void readAndSum(const float* x, const float* w, float* y, float* sum, int n) noexcept ORVANE_NONBLOCKING
{
    const Floats d;
    const int lanes = static_cast<int>(hn::Lanes(d));
    const FixedWeights weights(w);
    for (int s = 0; s < n; s += lanes)
    {
        const auto v = weights.readAt(x + s);
        hn::StoreU(v, d, y + s);
        hn::StoreU(hn::Add(hn::LoadU(d, sum + s), v), d, sum + s);
    }
}

// y is scratch space that only the default path writes. With one to four speakers it keeps its old
// contents, so a caller must not take the read from it afterwards. Other counts, zero included,
// store the read first and let sumAndMix pick its own path.
void readSumAndMix(const float* x, const float* w, float* y, float* sum, const VoiceRamps& ramps, int n) noexcept
    ORVANE_NONBLOCKING
{
    switch (ramps.count)
    {
        case 1: readSumAndMixOn<1>(x, w, sum, ramps, n); return;
        case 2: readSumAndMixOn<2>(x, w, sum, ramps, n); return;
        case 3: readSumAndMixOn<3>(x, w, sum, ramps, n); return;
        case 4: readSumAndMixOn<4>(x, w, sum, ramps, n); return;
        default:
            readFixed(x, w, y, n);
            sumAndMix(y, sum, ramps, n);
    }
}

// A voice whose head jumped (Doppler-free) or whose gain glides: the read of
// b, or the crossfade from a to b when fade is given, times gainCurve[s], then
// summed and mixed as readSumAndMixOn does, in one pass.
template <int Count>
HWY_INLINE void fadeScaleSumAndMixOn(const float* xa, const float* wa, const float* xb, const float* wb,
                                     const float* fade, const float* gainCurve, float* sum, const VoiceRamps& ramps,
                                     int n)
{
    const Floats d;
    using V = decltype(hn::Zero(d));
    const int lanes = static_cast<int>(hn::Lanes(d));
    const FixedWeights weightsB(wb);
    const RampsInRegisters<Count> held(ramps);
    const auto lanesAsFloat = hn::Set(d, static_cast<float>(lanes));
    auto position = hn::Iota(d, 1.0f);
    // A lambda does not inherit the enclosing function's target instructions, hence HWY_ATTR. It
    // moves the shared position on at each call, so it must be called once per vector, in order of
    // s.
    const auto mix = [&](int s, V y) HWY_ATTR {
        // The curve is applied before both outputs, so the sum and the speaker rows get the same
        // scaled voice.
        y = hn::Mul(y, hn::LoadU(d, gainCurve + s));
        hn::StoreU(hn::Add(hn::LoadU(d, sum + s), y), d, sum + s);
        held.mix(s, y, position);
        position = hn::Add(position, lanesAsFloat);
    };
    // Choosing outside the loops keeps the test out of every vector. Without a fade, xa and wa are
    // never read.
    if (fade == nullptr)
    {
        for (int s = 0; s < n; s += lanes)
            mix(s, weightsB.readAt(xb + s));
    }
    else
    {
        const FixedWeights weightsA(wa);
        for (int s = 0; s < n; s += lanes)
        {
            const auto a = weightsA.readAt(xa + s);
            const auto b = weightsB.readAt(xb + s);
            mix(s, mulAdd(hn::LoadU(d, fade + s), hn::Sub(b, a), a));
        }
    }
    advanceRamps(ramps, n);
}

// Zero speakers has its own case here: the ramp loop vanishes and only the sum is fed. As in
// readSumAndMix, y is scratch, written only when there are more than four speakers.
void fadeScaleSumAndMix(const float* xa, const float* wa, const float* xb, const float* wb, const float* fade,
                        const float* gainCurve, float* y, float* sum, const VoiceRamps& ramps, int n) noexcept
    ORVANE_NONBLOCKING
{
    switch (ramps.count)
    {
        case 0: fadeScaleSumAndMixOn<0>(xa, wa, xb, wb, fade, gainCurve, sum, ramps, n); return;
        case 1: fadeScaleSumAndMixOn<1>(xa, wa, xb, wb, fade, gainCurve, sum, ramps, n); return;
        case 2: fadeScaleSumAndMixOn<2>(xa, wa, xb, wb, fade, gainCurve, sum, ramps, n); return;
        case 3: fadeScaleSumAndMixOn<3>(xa, wa, xb, wb, fade, gainCurve, sum, ramps, n); return;
        case 4: fadeScaleSumAndMixOn<4>(xa, wa, xb, wb, fade, gainCurve, sum, ramps, n); return;
        default: break;
    }
    const Floats d;
    const int lanes = static_cast<int>(hn::Lanes(d));
    if (fade == nullptr)
        readFixed(xb, wb, y, n);
    else
        readCrossfade(xa, wa, xb, wb, fade, y, n);
    // Scales y in place before sumAndMix sees it, the same order as in the one-pass version.
    for (int s = 0; s < n; s += lanes)
        hn::StoreU(hn::Mul(hn::LoadU(d, y + s), hn::LoadU(d, gainCurve + s)), d, y + s);
    sumAndMix(y, sum, ramps, n);
}

// |v|, with NaN read as 0 so it never wins a peak.
template <typename D, typename V>
HWY_INLINE V peakOf(D, V v)
{
    // Only NaN differs from itself. An infinity passes and does show as a peak.
    return hn::IfThenElseZero(hn::Eq(v, v), hn::Abs(v));
}

// The scalar twin of the vector version, for the samples left after the last whole vector.
float peakOf(float v) noexcept
{
    return v == v ? std::abs(v) : 0.0f;
}

// Output is (x dry + wet wetLevel) gain. The peaks are taken at three points: the wet after its
// level but before gain, the raw input, and the final output. With x 0.5, dry 1, wet 0.2, wetLevel
// 0.5 and gain 2 the output is 1.2 and the peaks are 0.1, 0.5 and 1.2. out must not overlap x,
// because the tail reads x[s] again after writing out[s].
void mixOutput(const float* x, const float* wet, const float* dry, const float* wetLevel, const float* gain,
               float* out, float* peaks, int n) noexcept ORVANE_NONBLOCKING
{
    const Floats d;
    const int lanes = static_cast<int>(hn::Lanes(d));
    auto wetPeak = hn::Zero(d), inPeak = hn::Zero(d), outPeak = hn::Zero(d);
    int s = 0;
    // Only whole vectors that fit are taken and the tail is done singly, so nothing past out[n -
    // 1] is written and no stray samples beyond n reach the peaks.
    for (; s + lanes <= n; s += lanes)
    {
        const auto in = hn::LoadU(d, x + s);
        const auto wetOut = hn::Mul(hn::LoadU(d, wet + s), hn::LoadU(d, wetLevel + s));
        const auto output = hn::Mul(mulAdd(in, hn::LoadU(d, dry + s), wetOut), hn::LoadU(d, gain + s));
        hn::StoreU(output, d, out + s);
        wetPeak = hn::Max(wetPeak, peakOf(d, wetOut));
        inPeak = hn::Max(inPeak, peakOf(d, in));
        outPeak = hn::Max(outPeak, peakOf(d, output));
    }
    float wp = hn::GetLane(hn::MaxOfLanes(d, wetPeak));
    float ip = hn::GetLane(hn::MaxOfLanes(d, inPeak));
    float op = hn::GetLane(hn::MaxOfLanes(d, outPeak));
    for (; s < n; ++s)
    {
        const float wetOut = wet[s] * wetLevel[s];
        const float output = (x[s] * dry[s] + wetOut) * gain[s];
        out[s] = output;
        wp = std::max(wp, peakOf(wetOut));
        ip = std::max(ip, peakOf(x[s]));
        op = std::max(op, peakOf(output));
    }
    // Earlier peaks are kept when larger, so the values build up over calls until the caller
    // resets them.
    peaks[0] = std::max(peaks[0], wp);
    peaks[1] = std::max(peaks[1], ip);
    peaks[2] = std::max(peaks[2], op);
}

// The same scheme as mixOutput with no dry and wet: one level for the whole block, then the gain
// per sample. It fills two peaks, input then output, so the slots do not line up with mixOutput's
// three. Here too out must not overlap x.
void lfeOutput(const float* x, float level, const float* gain, float* out, float* peaks, int n) noexcept
    ORVANE_NONBLOCKING
{
    const Floats d;
    const int lanes = static_cast<int>(hn::Lanes(d));
    const auto l = hn::Set(d, level);
    auto inPeak = hn::Zero(d), outPeak = hn::Zero(d);
    int s = 0;
    for (; s + lanes <= n; s += lanes)
    {
        const auto in = hn::LoadU(d, x + s);
        const auto output = hn::Mul(hn::Mul(in, l), hn::LoadU(d, gain + s));
        hn::StoreU(output, d, out + s);
        inPeak = hn::Max(inPeak, peakOf(d, in));
        outPeak = hn::Max(outPeak, peakOf(d, output));
    }
    float ip = hn::GetLane(hn::MaxOfLanes(d, inPeak));
    float op = hn::GetLane(hn::MaxOfLanes(d, outPeak));
    for (; s < n; ++s)
    {
        const float output = x[s] * level * gain[s];
        out[s] = output;
        ip = std::max(ip, peakOf(x[s]));
        op = std::max(op, peakOf(output));
    }
    peaks[0] = std::max(peaks[0], ip);
    peaks[1] = std::max(peaks[1], op);
}

// Takes 20 log10 of each peak as 8.6859 times its natural log: 0.5 gives 8.6859 x -0.6931, about
// -6.02 dB. Peaks of 1e-12 (-240 dB) or less become `silent`, and so does NaN, which fails the
// comparison. Both arrays are used up to a whole vector.
void peaksToDb(const float* peaks, float* db, int count, float silent) noexcept ORVANE_NONBLOCKING
{
    const Floats d;
    const int lanes = static_cast<int>(hn::Lanes(d));
    const auto unmeasured = hn::Set(d, 1e-12f);
    const auto decibelsPerNeper = hn::Set(d, 8.6858896380650366f); // 20 / ln 10
    const auto one = hn::Set(d, 1.0f);
    for (int i = 0; i < count; i += lanes)
    {
        const auto peak = hn::LoadU(d, peaks + i);
        const auto measured = hn::Gt(peak, unmeasured);
        // Lanes too quiet to measure take the log of 1 instead, so Log never meets zero or a
        // negative; their result is replaced below.
        const auto level = hn::Log(d, hn::IfThenElse(measured, peak, one));
        hn::StoreU(hn::IfThenElse(measured, hn::Mul(decibelsPerNeper, level), hn::Set(d, silent)), d, db + i);
    }
}

// Passes v on if its size lies between 1e-24 and the largest finite float, otherwise gives 0. A
// fading feedback tail thus ends at exactly 0, far above the denormal range, and a NaN or infinity
// cannot keep circulating.
float fitForLine(float v) noexcept
{
    const float magnitude = std::abs(v);
    return magnitude >= 1e-24f && magnitude <= std::numeric_limits<float>::max() ? v : 0.0f;
}

// Writes feedback x + input, with each sample put through the same limits as fitForLine. The tail
// is done singly, so exactly n samples are written.
void feedLine(const float* x, const float* input, float feedback, float* out, int n) noexcept ORVANE_NONBLOCKING
{
    const Floats d;
    const int lanes = static_cast<int>(hn::Lanes(d));
    const auto fb = hn::Set(d, feedback);
    const auto tiny = hn::Set(d, 1e-24f);
    const auto largest = hn::Set(d, std::numeric_limits<float>::max());
    int s = 0;
    for (; s + lanes <= n; s += lanes)
    {
        const auto v = mulAdd(fb, hn::LoadU(d, x + s), hn::LoadU(d, input + s));
        const auto magnitude = hn::Abs(v);
        // Both comparisons fail for NaN.
        const auto fit = hn::And(hn::Ge(magnitude, tiny), hn::Le(magnitude, largest));
        hn::StoreU(hn::IfThenElseZero(fit, v), d, out + s);
    }
    for (; s < n; ++s)
        out[s] = fitForLine(feedback * x[s] + input[s]);
}

// Overwrites out with the weighted rows: samples 0.8 and 0.4 at weights 0.5 and 0.25 give 0.5.
// weights follows the order of the channel list, not the channel numbers. An empty list writes
// zeros, and the last vector may run past n.
void weightedSum(const float* rows, int rowStride, const unsigned char* channels, const float* weights, int count,
                 float* out, int n) noexcept ORVANE_NONBLOCKING
{
    const Floats d;
    const int lanes = static_cast<int>(hn::Lanes(d));
    for (int s = 0; s < n; s += lanes)
    {
        auto sum = hn::Zero(d);
        for (int i = 0; i < count; ++i)
            sum = mulAdd(hn::Set(d, weights[i]), hn::LoadU(d, rows + channels[i] * rowStride + s), sum);
        hn::StoreU(sum, d, out + s);
    }
}

// One read gives two results: y without the gain and `scaled` with it. Both need room up to a
// whole vector.
void readFixedScaled(const float* x, const float* w, float gain, float* y, float* scaled, int n) noexcept
    ORVANE_NONBLOCKING
{
    const Floats d;
    const FixedWeights weights(w);
    const auto g = hn::Set(d, gain);
    const int lanes = static_cast<int>(hn::Lanes(d));
    for (int s = 0; s < n; s += lanes)
    {
        const auto v = weights.readAt(x + s);
        hn::StoreU(v, d, y + s);
        hn::StoreU(hn::Mul(g, v), d, scaled + s);
    }
}

// The squares of one row's samples [0, whole), whole a multiple of 16, added
// into the sums of sixteen lanes (sample s into lane s mod 16), however wide
// the target's vectors (as many of `sums` as sixteen lanes take): every target then adds the same values in the same
// order, and the detector hears the same level on every CPU.
constexpr int squareLanes = 16;

template <typename V>
HWY_INLINE void addSquares(const float* row, int whole, V (&sums)[squareLanes])
{
    // With 4 lanes, four vectors stand for the sixteen sums; with 16 lanes, one does. Sample 21
    // lands in sum 5 either way: at 4 lanes it is reached with s = 16 and k = 1, in lane 1 of
    // sums[1].
    const Floats d;
    const int lanes = static_cast<int>(hn::Lanes(d));
    const int vectors = squareLanes / lanes;
    for (int s = 0; s < whole; s += squareLanes)
        for (int k = 0; k < vectors; ++k)
        {
            const auto v = hn::LoadU(d, row + s + k * lanes);
            sums[k] = mulAdd(v, v, sums[k]);
        }
}

// Returns the plain total of squares over the listed rows, neither divided by n nor rooted. No
// rows, or n = 0, gives 0. Nothing past sample n - 1 is read.
float sumOfSquares(const float* rows, int rowStride, const unsigned char* channels, int count, int n) noexcept
    ORVANE_NONBLOCKING
{
    // A whole chunk, the common case, takes a fixed count of steps per row
    // that the compiler lays out in full.
    constexpr int wholeChunk = 64;
    static_assert(wholeChunk % squareLanes == 0, "a chunk is whole lanes");
    const Floats d;
    const int lanes = static_cast<int>(hn::Lanes(d));
    static_assert(squareLanes % hn::MaxLanes(Floats()) == 0, "sixteen lanes are whole vectors");
    // For n = 70, 64 samples go through the vectors and the last 6 into the scalar tail.
    const int whole = n - n % squareLanes;
    // Sixteen vectors are enough even at one lane each; wider targets use only the first few.
    decltype(hn::Zero(d)) sums[squareLanes];
    for (auto& sum : sums)
        sum = hn::Zero(d);
    float tail = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const float* row = rows + channels[i] * rowStride;
        // Gives the same result as the general path, where whole would be 64 and the tail empty;
        // passing the constant only fixes the loop count.
        if (n == wholeChunk)
        {
            addSquares(row, wholeChunk, sums);
            continue;
        }
        addSquares(row, whole, sums);
        for (int s = whole; s < n; ++s)
            tail += row[s] * row[s];
    }
    // The lanes are added one by one from 0 to 15, not with a vector reduction, whose order could
    // differ between widths and change the rounding.
    alignas(64) float laneSums[squareLanes];
    for (int k = 0; k < squareLanes / lanes; ++k)
        hn::StoreU(sums[k], d, laneSums + k * lanes);
    float total = 0.0f;
    for (float lane : laneSums)
        total += lane;
    return total + tail;
}

// A const at namespace scope is private to its source file by default; declaring it extern first
// gives the table external linkage.
extern const VoiceKernels kernels;
// The entries are matched by position, so their order must follow the members of VoiceKernels; a
// new kernel has to be added at the same place in both.
const VoiceKernels kernels { &readFixed,  &readCrossfade, &sumAndMix,    &feedLine,     &weightedSum, &readFixedScaled,
                             &readSumAndMix, &fadeScaleSumAndMix, &mixOutput, &lfeOutput, &peaksToDb, &airAcross,
                             &readAndSum, &sumOfSquares };
} // namespace HWY_NAMESPACE
} // namespace orvane
// Ends the per-target region. What follows sits under HWY_ONCE and is compiled in a single pass,
// so the lookup functions are defined once.
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "KernelSets.h"

namespace orvane
{
namespace simd
{
// Tells whether this build holds code for the target, by testing its bit in Highway's compile-time
// mask. It does not ask whether the CPU can run it. Target::avx512 corresponds to Highway's
// HWY_AVX3.
bool compiledIn(Target target) noexcept
{
    switch (target)
    {
        case Target::baseline: return true;
        case Target::sse4: return (HWY_TARGETS & HWY_SSE4) != 0;
        case Target::avx2: return (HWY_TARGETS & HWY_AVX2) != 0;
        case Target::avx512: return (HWY_TARGETS & HWY_AVX3) != 0;
    }
    // Reached only by a value outside the listed targets, which counts as not compiled in.
    return false;
}
} // namespace simd

const VoiceKernels& voiceKernelsFor(simd::Target target) noexcept
{
    ORVANE_RETURN_SET_FOR(target, kernels);
}

// Asks for the active target on every call and hands back a reference to that target's table, with
// no copy made.
const VoiceKernels& voiceKernels() noexcept
{
    return voiceKernelsFor(simd::activeTarget());
}
} // namespace orvane
#endif // HWY_ONCE
