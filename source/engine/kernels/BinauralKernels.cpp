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

// `Vectors` consecutive vectors of both ears' output, the sums held in
// registers through every speaker and tap: each tap's coefficient is
// broadcast once and used for every vector, so a tap costs a multiply and an
// add per vector and ear.
template <int Vectors>
struct Run
{
    Vec left[Vectors], right[Vectors];

    HWY_INLINE void tap(const float* xLeft, float tapLeft, const float* xRight, float tapRight)
    {
        const Floats d;
        const int lanes = static_cast<int>(hn::Lanes(d));
        const auto gl = hn::Set(d, tapLeft);
        const auto gr = hn::Set(d, tapRight);
        for (int v = 0; v < Vectors; ++v)
        {
            left[v] = hn::Add(left[v], hn::Mul(gl, hn::LoadU(d, xLeft + v * lanes)));
            right[v] = hn::Add(right[v], hn::Mul(gr, hn::LoadU(d, xRight + v * lanes)));
        }
    }

    HWY_INLINE void render(const EarFilters& f, int s, float* outLeft, float* outRight)
    {
        const Floats d;
        const int lanes = static_cast<int>(hn::Lanes(d));
        for (int v = 0; v < Vectors; ++v)
            left[v] = right[v] = hn::Zero(d);
        const int length = f.length;
        for (int speaker = 0; speaker < f.speakers; ++speaker)
        {
            const float* xl = f.inputs[2 * speaker] + s;
            const float* xr = f.inputs[2 * speaker + 1] + s;
            const float* tl = f.taps[speaker];
            const float* tr = tl + length;
            for (int j = 0; j < length; j += 4)
            {
                tap(xl + j, tl[j], xr + j, tr[j]);
                tap(xl + j + 1, tl[j + 1], xr + j + 1, tr[j + 1]);
                tap(xl + j + 2, tl[j + 2], xr + j + 2, tr[j + 2]);
                tap(xl + j + 3, tl[j + 3], xr + j + 3, tr[j + 3]);
            }
        }
        if (f.lfe != nullptr)
        {
            const auto g = hn::Set(d, f.lfeGain);
            for (int v = 0; v < Vectors; ++v)
            {
                const auto y = hn::Mul(g, hn::LoadU(d, f.lfe + s + v * lanes));
                left[v] = hn::Add(left[v], y);
                right[v] = hn::Add(right[v], y);
            }
        }
        for (int v = 0; v < Vectors; ++v)
        {
            hn::StoreU(left[v], d, outLeft + s + v * lanes);
            hn::StoreU(right[v], d, outRight + s + v * lanes);
        }
    }
};

void renderEars(const EarFilters& filters, float* left, float* right, int n) noexcept ORVANE_NONBLOCKING
{
    const Floats d;
    constexpr int vectors = 4; // eight sums and two taps: within 16 vector registers
    const int lanes = static_cast<int>(hn::Lanes(d));
    int s = 0;
    for (; s + vectors * lanes <= n; s += vectors * lanes)
        Run<vectors>().render(filters, s, left, right);
    for (; s < n; s += lanes)
        Run<1>().render(filters, s, left, right);
}

extern const BinauralKernels binaural;
const BinauralKernels binaural { &renderEars };
} // namespace HWY_NAMESPACE
} // namespace orvane
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "KernelSets.h"

namespace orvane
{
const BinauralKernels& binauralKernelsFor(simd::Target target) noexcept
{
    ORVANE_RETURN_SET_FOR(target, binaural);
}

const BinauralKernels& binauralKernels() noexcept
{
    return binauralKernelsFor(simd::activeTarget());
}
} // namespace orvane
#endif // HWY_ONCE
