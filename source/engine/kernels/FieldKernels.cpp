// The field kernels, compiled once per instruction set by Highway's
// foreach_target: this file includes itself once for every target.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "FieldKernels.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

#include "FieldKernels.h"

HWY_BEFORE_NAMESPACE();
namespace orvane
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;
using Floats = hn::ScalableTag<float>;
using FloatV = hn::Vec<Floats>;

// a x b + c rounded twice, never fused: every instruction set renders a
// field bit for bit alike, as it renders the speakers.
template <typename V>
HWY_INLINE V mulAdd(V a, V b, V c)
{
    return hn::Add(hn::Mul(a, b), c);
}

// Four output rows across Vectors sample vectors from sample s: each gain
// is broadcast once and used for every vector, the accumulators stay in
// registers across all the sources.
template <int Vectors, bool Ramped>
HWY_INLINE void mixFourRows(const float* rows, int rowStride, const unsigned char* sources, int count,
                            const float* gains, const float* steps, int gainStride, float* out, int outStride, int s)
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
        const float* g = gains + v * gainStride;
        const float* st = steps + v * gainStride;
        for (int r = 0; r < 4; ++r)
        {
            const auto gain = hn::Set(d, g[r]);
            for (int j = 0; j < Vectors; ++j)
                acc[r][j] = mulAdd(gain, y[j], acc[r][j]);
            if (Ramped)
            {
                const auto step = hn::Set(d, st[r]);
                for (int j = 0; j < Vectors; ++j)
                    acc[r][j] = mulAdd(step, ys[j], acc[r][j]);
            }
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int j = 0; j < Vectors; ++j)
            hn::StoreU(acc[r][j], d, out + r * outStride + s + j * lanes);
}

template <bool Ramped>
HWY_INLINE void mixAll(const float* rows, int rowStride, const unsigned char* sources, int count, const float* gains,
                       const float* steps, int gainStride, int outputs, float* out, int outStride, int n)
{
    const int lanes = static_cast<int>(hn::Lanes(Floats()));
    for (int c = 0; c < outputs; c += 4)
    {
        float* outRows = out + c * outStride;
        int s = 0;
        for (; s + lanes < n; s += 2 * lanes)
            mixFourRows<2, Ramped>(rows, rowStride, sources, count, gains + c, steps + c, gainStride, outRows,
                                   outStride, s);
        if (s < n)
            mixFourRows<1, Ramped>(rows, rowStride, sources, count, gains + c, steps + c, gainStride, outRows,
                                   outStride, s);
    }
}

void mixRamped(const float* rows, int rowStride, const unsigned char* sources, int count, float* gains,
               const float* steps, int gainStride, int outputs, float* out, int outStride, int n) noexcept
    ORVANE_NONBLOCKING
{
    if (steps == nullptr)
    {
        mixAll<false>(rows, rowStride, sources, count, gains, gains, gainStride, outputs, out, outStride, n);
        return;
    }
    mixAll<true>(rows, rowStride, sources, count, gains, steps, gainStride, outputs, out, outStride, n);
    // The ramps move on by the chunk, a vector of columns at a time: the
    // columns past the outputs hold 0 and stay there.
    const Floats d;
    const int lanes = static_cast<int>(hn::Lanes(d));
    const auto length = hn::Set(d, static_cast<float>(n));
    for (int i = 0; i < count; ++i)
    {
        float* g = gains + sources[i] * gainStride;
        const float* st = steps + sources[i] * gainStride;
        for (int c = 0; c < outputs; c += lanes)
            hn::StoreU(mulAdd(hn::LoadU(d, st + c), length, hn::LoadU(d, g + c)), d, g + c);
    }
}

extern const FieldKernels fieldSet;
const FieldKernels fieldSet { &mixRamped };
} // namespace HWY_NAMESPACE
} // namespace orvane
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace orvane
{
const FieldKernels& fieldKernelsFor(simd::Target target) noexcept
{
    switch (target)
    {
#if HWY_TARGETS & HWY_AVX3
        case simd::Target::avx512: return N_AVX3::fieldSet;
#endif
#if HWY_TARGETS & HWY_AVX2
        case simd::Target::avx2: return N_AVX2::fieldSet;
#endif
#if HWY_TARGETS & HWY_SSE4
        case simd::Target::sse4: return N_SSE4::fieldSet;
#endif
        default: break;
    }
#if HWY_TARGETS & HWY_EMU128
    return N_EMU128::fieldSet;
#else
    return N_SCALAR::fieldSet;
#endif
}

const FieldKernels& fieldKernels() noexcept
{
    return fieldKernelsFor(simd::activeTarget());
}
} // namespace orvane
#endif // HWY_ONCE
