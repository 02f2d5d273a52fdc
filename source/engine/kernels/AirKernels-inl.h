// The air filters of a bank's feedback voices, across the voices: included
// once per instruction set by VoiceKernels.cpp (Highway's foreach_target).
// Built with -ffp-contract=off like the kernels around it.
#if defined(ORVANE_AIR_KERNELS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef ORVANE_AIR_KERNELS_INL_H_
#undef ORVANE_AIR_KERNELS_INL_H_
#else
#define ORVANE_AIR_KERNELS_INL_H_
#endif

#include <hwy/highway.h>

#include "Realtime.h"

#include <limits>

HWY_BEFORE_NAMESPACE();
namespace orvane
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

// One step of every lane's air filter: the recursion runs along time, but
// each lane is a voice of its own.
template <typename V>
HWY_INLINE V airStep(V x, V c, decltype(hn::Ne(x, x)) on, V& state)
{
    const auto v = hn::Mul(hn::Sub(x, state), c);
    const auto out = hn::Add(v, state);
    state = hn::IfThenElseZero(on, hn::Add(out, v));
    return hn::IfThenElse(on, out, x);
}

// A state that decayed below 1e-24 (on its way to denormal range) or left a
// float's range starts again from 0; once a chunk is enough, since what the
// filter gives within the chunk is fed back through feedLine, which flushes
// the same values.
template <typename D, typename V>
HWY_INLINE V fitState(D d, V state)
{
    const auto magnitude = hn::Abs(state);
    const auto fit = hn::And(hn::Ge(magnitude, hn::Set(d, 1e-24f)),
                             hn::Le(magnitude, hn::Set(d, std::numeric_limits<float>::max())));
    return hn::IfThenElseZero(fit, state);
}

#if HWY_TARGET == HWY_SCALAR
void airAcross(float* rows, int rowStride, int voices, const float* coefficient, const float* engaged, float* state,
               int n) noexcept ORVANE_NONBLOCKING
{
    const hn::Full32<float> d;
    for (int v = 0; v < voices; ++v)
    {
        const auto c = hn::Set(d, coefficient[v]);
        const auto on = hn::Ne(hn::Set(d, engaged[v]), hn::Zero(d));
        auto st = hn::Set(d, state[v]);
        float* row = rows + v * rowStride;
        for (int s = 0; s < n; ++s)
            hn::StoreU(airStep(hn::LoadU(d, row + s), c, on, st), d, row + s);
        state[v] = hn::GetLane(fitState(d, st));
    }
}
#else
// Four or eight voices' rows of as many samples turned into as many frames
// across the voices, in registers; turning them again gives the rows back.
using Quad = hn::Full128<float>;
using QuadVector = decltype(hn::Zero(Quad()));

HWY_INLINE void transposeBlock(QuadVector* r)
{
    const Quad d;
    const auto t0 = hn::InterleaveLower(d, r[0], r[1]); // a0 b0 a1 b1
    const auto t1 = hn::InterleaveLower(d, r[2], r[3]); // c0 d0 c1 d1
    const auto t2 = hn::InterleaveUpper(d, r[0], r[1]); // a2 b2 a3 b3
    const auto t3 = hn::InterleaveUpper(d, r[2], r[3]); // c2 d2 c3 d3
    r[0] = hn::ConcatLowerLower(d, t1, t0);
    r[1] = hn::ConcatUpperUpper(d, t1, t0);
    r[2] = hn::ConcatLowerLower(d, t3, t2);
    r[3] = hn::ConcatUpperUpper(d, t3, t2);
}

#if HWY_MAX_BYTES >= 32
using Octet = hn::CappedTag<float, 8>;
using OctetVector = decltype(hn::Zero(Octet()));

HWY_INLINE void transposeBlock(OctetVector* r)
{
    const Octet d;
    const hn::Repartition<double, Octet> dd;
    // Pairs, then quads within each 128-bit half, then the halves.
    OctetVector q[8];
    for (int i = 0; i < 8; i += 4)
    {
        const auto t0 = hn::BitCast(dd, hn::InterleaveLower(d, r[i], r[i + 1]));     // a0 b0 a1 b1 | a4 b4 a5 b5
        const auto t1 = hn::BitCast(dd, hn::InterleaveUpper(d, r[i], r[i + 1]));     // a2 b2 a3 b3 | a6 b6 a7 b7
        const auto t2 = hn::BitCast(dd, hn::InterleaveLower(d, r[i + 2], r[i + 3])); // c0 d0 c1 d1 | c4 ...
        const auto t3 = hn::BitCast(dd, hn::InterleaveUpper(d, r[i + 2], r[i + 3])); // c2 d2 c3 d3 | c6 ...
        q[i] = hn::BitCast(d, hn::InterleaveLower(dd, t0, t2));     // a0 b0 c0 d0 | a4 b4 c4 d4
        q[i + 1] = hn::BitCast(d, hn::InterleaveUpper(dd, t0, t2)); // a1 b1 c1 d1 | a5 ...
        q[i + 2] = hn::BitCast(d, hn::InterleaveLower(dd, t1, t3)); // a2 b2 c2 d2 | a6 ...
        q[i + 3] = hn::BitCast(d, hn::InterleaveUpper(dd, t1, t3)); // a3 b3 c3 d3 | a7 ...
    }
    for (int j = 0; j < 4; ++j)
    {
        r[j] = hn::ConcatLowerLower(d, q[j + 4], q[j]);
        r[j + 4] = hn::ConcatUpperUpper(d, q[j + 4], q[j]);
    }
}
#endif

// The air filters of the voices from v0 on, as many as D has lanes.
template <typename D>
HWY_INLINE void airAcrossBlock(D d, float* rows, int rowStride, int v0, const float* coefficient,
                               const float* engaged, float* state, int n)
{
    constexpr int lanes = static_cast<int>(hn::MaxLanes(D()));
    using V = decltype(hn::Zero(d));
    const auto c = hn::LoadU(d, coefficient + v0);
    const auto on = hn::Ne(hn::LoadU(d, engaged + v0), hn::Zero(d));
    auto st = hn::LoadU(d, state + v0);
    float* first = rows + v0 * rowStride;
    for (int s0 = 0; s0 < n; s0 += lanes)
    {
        V x[lanes];
        for (int i = 0; i < lanes; ++i)
            x[i] = hn::LoadU(d, first + i * rowStride + s0);
        transposeBlock(x);
        const int steps = n - s0 < lanes ? n - s0 : lanes;
        for (int j = 0; j < steps; ++j)
            x[j] = airStep(x[j], c, on, st);
        transposeBlock(x);
        for (int i = 0; i < lanes; ++i)
            hn::StoreU(x[i], d, first + i * rowStride + s0);
    }
    hn::StoreU(fitState(d, st), d, state + v0);
}

void airAcross(float* rows, int rowStride, int voices, const float* coefficient, const float* engaged, float* state,
               int n) noexcept ORVANE_NONBLOCKING
{
    int v0 = 0;
#if HWY_MAX_BYTES >= 32
    for (; voices - v0 > 4; v0 += 8)
        airAcrossBlock(Octet(), rows, rowStride, v0, coefficient, engaged, state, n);
#endif
    for (; v0 < voices; v0 += 4)
        airAcrossBlock(Quad(), rows, rowStride, v0, coefficient, engaged, state, n);
}
#endif

} // namespace HWY_NAMESPACE
} // namespace orvane
HWY_AFTER_NAMESPACE();

#endif // ORVANE_AIR_KERNELS_INL_H_
