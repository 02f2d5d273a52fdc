// The headphone kernels, compiled once per instruction set by Highway's
// foreach_target: this file includes itself once for every target. Built
// with -ffp-contract=off, so no compiler fuses a product into a sum.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "BinauralKernels.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

#include "BinauralKernels.h"

HWY_BEFORE_NAMESPACE();
namespace orvane
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;
using Floats = hn::ScalableTag<float>;
using Vec = decltype(hn::Zero(Floats()));

// `Vectors` consecutive vectors of output for both ears, the sums held in
// registers across all the taps: each tap's coefficient is broadcast once
// and used for every vector, so a tap costs a multiply and an add per
// vector and ear. Each sample adds its terms in tap order whatever the
// vector width, which keeps every instruction set's output identical.
template <int Vectors>
HWY_INLINE void convolveRun(const float* xLeft, const float* tapsLeft, const float* xRight, const float* tapsRight,
                            int length, float* outLeft, float* outRight)
{
    const Floats d;
    const int lanes = static_cast<int>(hn::Lanes(d));
    Vec left[Vectors], right[Vectors];
    for (int v = 0; v < Vectors; ++v)
    {
        left[v] = hn::LoadU(d, outLeft + v * lanes);
        right[v] = hn::LoadU(d, outRight + v * lanes);
    }
    for (int j = 0; j < length; ++j)
    {
        const auto tapLeft = hn::Set(d, tapsLeft[j]);
        const auto tapRight = hn::Set(d, tapsRight[j]);
        for (int v = 0; v < Vectors; ++v)
        {
            left[v] = hn::Add(left[v], hn::Mul(tapLeft, hn::LoadU(d, xLeft + j + v * lanes)));
            right[v] = hn::Add(right[v], hn::Mul(tapRight, hn::LoadU(d, xRight + j + v * lanes)));
        }
    }
    for (int v = 0; v < Vectors; ++v)
    {
        hn::StoreU(left[v], d, outLeft + v * lanes);
        hn::StoreU(right[v], d, outRight + v * lanes);
    }
}

void convolveEars(const float* xLeft, const float* tapsLeft, const float* xRight, const float* tapsRight, int length,
                  float* outLeft, float* outRight, int n) noexcept ORVANE_NONBLOCKING
{
    const Floats d;
    constexpr int run = 4; // eight sums and two taps: within 16 vector registers
    const int lanes = static_cast<int>(hn::Lanes(d));
    int s = 0;
    for (; s + run * lanes <= n; s += run * lanes)
        convolveRun<run>(xLeft + s, tapsLeft, xRight + s, tapsRight, length, outLeft + s, outRight + s);
    for (; s < n; s += lanes)
        convolveRun<1>(xLeft + s, tapsLeft, xRight + s, tapsRight, length, outLeft + s, outRight + s);
}

void addToBoth(const float* x, float gain, float* outLeft, float* outRight, int n) noexcept ORVANE_NONBLOCKING
{
    const Floats d;
    const int lanes = static_cast<int>(hn::Lanes(d));
    const auto g = hn::Set(d, gain);
    for (int s = 0; s < n; s += lanes)
    {
        const auto y = hn::Mul(g, hn::LoadU(d, x + s));
        hn::StoreU(hn::Add(hn::LoadU(d, outLeft + s), y), d, outLeft + s);
        hn::StoreU(hn::Add(hn::LoadU(d, outRight + s), y), d, outRight + s);
    }
}

extern const BinauralKernels binaural;
const BinauralKernels binaural { &convolveEars, &addToBoth };
} // namespace HWY_NAMESPACE
} // namespace orvane
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace orvane
{
const BinauralKernels& binauralKernelsFor(simd::Target target) noexcept
{
    switch (target)
    {
#if HWY_TARGETS & HWY_AVX3
        case simd::Target::avx512: return N_AVX3::binaural;
#endif
#if HWY_TARGETS & HWY_AVX2
        case simd::Target::avx2: return N_AVX2::binaural;
#endif
#if HWY_TARGETS & HWY_SSE4
        case simd::Target::sse4: return N_SSE4::binaural;
#endif
        default: break;
    }
#if HWY_TARGETS & HWY_EMU128
    return N_EMU128::binaural;
#else
    return N_SCALAR::binaural;
#endif
}

const BinauralKernels& binauralKernels() noexcept
{
    return binauralKernelsFor(simd::activeTarget());
}
} // namespace orvane
#endif // HWY_ONCE
