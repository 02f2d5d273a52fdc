// The field kernels, compiled once per instruction set by Highway's
// foreach_target: this file includes itself once for every target.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "FieldKernels.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

#include "FieldKernels.h"
#include "Chunk.h"
#include "LaneAngles-inl.h"

#include "AmbisonicEncoder.h"
#include "SpatialKernels.h"

HWY_BEFORE_NAMESPACE();
namespace orvane
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;
using Floats = hn::ScalableTag<float>;
using FloatV = hn::Vec<Floats>;

// a x b + c rounded twice, never fused: the block step gives the same gains
// on every instruction set.
template <typename V>
HWY_INLINE V mulAdd(V a, V b, V c)
{
    return hn::Add(hn::Mul(a, b), c);
}

// The mixing loop's a x b + c, fused where the CPU has FMA (AVX2 and up):
// it is nearly all of a field's cost, and fusing halves it. A field then
// differs between CPUs with and without FMA by a rounding of each product
// (below 1e-6 of full scale); every CPU with FMA renders the same bits, and
// speaker layouts never pass through here.
template <typename V>
HWY_INLINE V mixAdd(V a, V b, V c)
{
    return hn::MulAdd(a, b, c);
}

// Four output rows across Vectors sample vectors from sample s: each gain
// is broadcast once and used for every vector, the accumulators stay in
// registers across all the sources.
constexpr int gainStride = fieldGainStride;
constexpr int rowStride = chunkStorage;

template <int Vectors, bool Ramped>
HWY_INLINE void mixFourRows(const float* rows, const unsigned char* sources, int count,
                            const float* gains, const float* steps, float* out, int s)
{
    const Floats d;
    const int lanes = static_cast<int>(hn::Lanes(d));
    FloatV acc[4][Vectors];
    FloatV ramp[Vectors];
    for (int j = 0; j < Vectors; ++j)
    {
        ramp[j] = hn::Iota(d, static_cast<float>(s + j * lanes + 1));
        for (int r = 0; r < 4; ++r)
            acc[r][j] = hn::Zero(d);
    }
    for (int i = 0; i < count; ++i)
    {
        const int v = sources[i];
        const float* row = rows + v * rowStride + s;
        FloatV y[Vectors], ys[Vectors];
        for (int j = 0; j < Vectors; ++j)
        {
            y[j] = hn::LoadU(d, row + j * lanes);
            if (Ramped)
                ys[j] = hn::Mul(y[j], ramp[j]);
        }
        for (int r = 0; r < 4; ++r)
        {
            const auto gain = hn::Set(d, gains[r * gainStride + v]);
            for (int j = 0; j < Vectors; ++j)
                acc[r][j] = mixAdd(gain, y[j], acc[r][j]);
            if (Ramped)
            {
                const auto step = hn::Set(d, steps[r * gainStride + v]);
                for (int j = 0; j < Vectors; ++j)
                    acc[r][j] = mixAdd(step, ys[j], acc[r][j]);
            }
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int j = 0; j < Vectors; ++j)
            hn::StoreU(acc[r][j], d, out + r * rowStride + s + j * lanes);
}

template <bool Ramped>
HWY_INLINE void mixAll(const float* rows, const unsigned char* sources, int count, const float* gains,
                       const float* steps, int outputs, float* out, int n)
{
    const int lanes = static_cast<int>(hn::Lanes(Floats()));
    for (int c = 0; c < outputs; c += 4)
    {
        const float* g = gains + c * gainStride;
        const float* st = steps + c * gainStride;
        float* outRows = out + c * rowStride;
        int s = 0;
        for (; s + lanes < n; s += 2 * lanes)
            mixFourRows<2, Ramped>(rows, sources, count, g, st, outRows, s);
        if (s < n)
            mixFourRows<1, Ramped>(rows, sources, count, g, st, outRows, s);
    }
}

void mixRamped(const float* rows, const unsigned char* sources, int count, float* gains,
               const float* steps, int outputs, float* out, int n) noexcept ORVANE_NONBLOCKING
{
    if (steps == nullptr)
    {
        mixAll<false>(rows, sources, count, gains, gains, outputs, out, n);
        return;
    }
    mixAll<true>(rows, sources, count, gains, steps, outputs, out, n);
    if (count == 0)
        return;
    // The ramps move on by the chunk, across the sources' columns.
    const Floats d;
    const int lanes = static_cast<int>(hn::Lanes(d));
    const int columns = sources[count - 1] + 1;
    const auto length = hn::Set(d, static_cast<float>(n));
    for (int c = 0; c < outputs; ++c)
    {
        float* g = gains + c * gainStride;
        const float* st = steps + c * gainStride;
        for (int v = 0; v < columns; v += lanes)
            hn::StoreU(mulAdd(hn::LoadU(d, st + v), length, hn::LoadU(d, g + v)), d, g + v);
    }
}

// What a block does to the ramps of a vector of voices, channel by channel.
template <bool Snap>
struct RampAim
{
    decltype(hn::MaskFromVec(hn::Zero(Floats()))) aimed; // the voice heads anywhere
    FloatV panned;                                      // all ones where it heads for its direction
    FloatV perSample;
    float* gains;
    float* steps;
    int v;

    // Channel acn heads for the target where the voice is panned, for 0
    // where it falls silent.
    HWY_INLINE void head(int acn, FloatV target) const
    {
        const Floats d;
        float* g = gains + acn * gainStride + v;
        float* st = steps + acn * gainStride + v;
        const auto to = hn::And(target, panned);
        if (Snap)
        {
            hn::StoreU(hn::IfThenElse(aimed, to, hn::LoadU(d, g)), d, g);
            hn::StoreU(hn::IfThenElseZero(hn::Not(aimed), hn::LoadU(d, st)), d, st);
            return;
        }
        hn::StoreU(hn::IfThenElse(aimed, hn::Mul(hn::Sub(to, hn::LoadU(d, g)), perSample), hn::LoadU(d, st)), d, st);
    }
};

// The harmonics of a vector of directions, order by order (m), each up its
// degrees (l) by the associated Legendre recurrences of sin(elevation)
// without the Condon-Shortley phase, as encodeAmbisonic works them out;
// running values only, so nothing leaves the registers.
template <bool Snap>
HWY_INLINE void aimHarmonics(const RampAim<Snap>& aim, int order, const float* sn3d, FloatV sinAz, FloatV cosAz,
                             FloatV sinEl, FloatV cosEl)
{
    const Floats d;
    auto diagonal = hn::Set(d, 1.0f); // P(m, m)
    auto cosine = hn::Set(d, 1.0f), sine = hn::Zero(d); // cos(m azimuth), sin(m azimuth)
    for (int m = 0; m <= order; ++m)
    {
        if (m > 0)
        {
            diagonal = hn::Mul(hn::Mul(hn::Set(d, static_cast<float>(2 * m - 1)), cosEl), diagonal);
            const auto nextCosine = hn::Sub(hn::Mul(cosine, cosAz), hn::Mul(sine, sinAz));
            sine = mulAdd(sine, cosAz, hn::Mul(cosine, sinAz));
            cosine = nextCosine;
        }
        auto emit = [&](int l, FloatV legendre) {
            const int centre = l * l + l;
            const auto radial = hn::Mul(hn::Set(d, sn3d[l * 8 + m]), legendre);
            if (m == 0)
            {
                aim.head(centre, radial);
                return;
            }
            aim.head(centre + m, hn::Mul(radial, cosine));
            aim.head(centre - m, hn::Mul(radial, sine));
        };
        auto below = diagonal;
        emit(m, below);
        if (m == order)
            break;
        auto current = hn::Mul(hn::Mul(hn::Set(d, static_cast<float>(2 * m + 1)), sinEl), diagonal);
        emit(m + 1, current);
        for (int l = m + 2; l <= order; ++l)
        {
            const auto a = hn::Mul(hn::Mul(hn::Set(d, static_cast<float>(2 * l - 1)), sinEl), current);
            const auto b = hn::Mul(hn::Set(d, static_cast<float>(l + m - 1)), below);
            below = current;
            current = hn::Div(hn::Sub(a, b), hn::Set(d, static_cast<float>(l - m)));
            emit(l, current);
        }
    }
}

template <bool Snap>
HWY_INLINE void aimAll(int order, const float* sineTable, const float* azimuth, const float* elevation,
                       const unsigned char* aims, float* gains, float* steps, int n, float rampLength)
{
    const Floats d;
    const int lanes = static_cast<int>(hn::Lanes(d));
    const float* sn3d = sn3dFactorTable();
    const auto perTurn = hn::Set(d, 1.0f / 360.0f);
    const auto quarter = hn::Set(d, 0.25f);
    const auto one = hn::Set(d, 1.0f);
    const auto allOnes = hn::BitCast(d, hn::Set(hn::RebindToUnsigned<Floats>(), ~0u));
    for (int v = 0; v < n; v += lanes)
    {
        // The aims of the vector's voices as lane masks.
        alignas(64) float pan[64], any[64];
        for (int k = 0; k < lanes; ++k)
        {
            pan[k] = aims[v + k] == aimPan ? 1.0f : 0.0f;
            any[k] = aims[v + k] != aimNone ? 1.0f : 0.0f;
        }
        const RampAim<Snap> aim { hn::Eq(hn::Load(d, any), one),
                                  hn::IfThenElseZero(hn::Eq(hn::Load(d, pan), one), allOnes),
                                  hn::Set(d, 1.0f / rampLength), gains, steps, v };

        // AmbiX turns anticlockwise from the front; the engine's azimuth
        // turns clockwise (negative to the left).
        const auto az = fractionOf(hn::Mul(hn::Neg(hn::LoadU(d, azimuth + v)), perTurn));
        const auto el = fractionOf(hn::Mul(hn::LoadU(d, elevation + v), perTurn));
        aimHarmonics(aim, order, sn3d, tableSine(sineTable, az), tableSine(sineTable, fractionOf(hn::Add(az, quarter))),
                     tableSine(sineTable, el), tableSine(sineTable, fractionOf(hn::Add(el, quarter))));
    }
}

void aimVoices(int order, const float* sineTable, const float* azimuth, const float* elevation,
               const unsigned char* aims, float* gains, float* steps, int n, float rampLength,
               bool snap) noexcept ORVANE_NONBLOCKING
{
    order = order < 0 ? 0 : (order < 7 ? order : 7);
    if (snap)
        aimAll<true>(order, sineTable, azimuth, elevation, aims, gains, steps, n, rampLength);
    else
        aimAll<false>(order, sineTable, azimuth, elevation, aims, gains, steps, n, rampLength);
}

extern const FieldKernels fieldSet;
const FieldKernels fieldSet { &mixRamped, &aimVoices };
} // namespace HWY_NAMESPACE
} // namespace orvane
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "KernelSets.h"

namespace orvane
{
const FieldKernels& fieldKernelsFor(simd::Target target) noexcept
{
    ORVANE_RETURN_SET_FOR(target, fieldSet);
}

const FieldKernels& fieldKernels() noexcept
{
    return fieldKernelsFor(simd::activeTarget());
}
} // namespace orvane
#endif // HWY_ONCE
