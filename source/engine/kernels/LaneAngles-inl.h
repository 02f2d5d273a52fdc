// Angles across lanes from the engine's sine table: included once per
// instruction set by the kernels that turn voices' directions into gains
// (Highway's foreach_target). Built with -ffp-contract=off like the kernels
// around it, so every instruction set gives the same bits.
#if defined(ORVANE_LANE_ANGLES_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef ORVANE_LANE_ANGLES_INL_H_
#undef ORVANE_LANE_ANGLES_INL_H_
#else
#define ORVANE_LANE_ANGLES_INL_H_
#endif

#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace orvane
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

// x - floor(x): exact for a float, and below 1. A negative x too small to
// leave 1 rounds to 1 and is held just below it; the sine table read at 1
// would take its next sample from past the table's end.
template <typename V>
HWY_INLINE V fractionOf(V x)
{
    const hn::DFromV<V> d;
    return hn::Min(hn::Sub(x, hn::Floor(x)), hn::Set(d, 0x1.fffffep-1f));
}

// sin(2 pi x) for x in [0, 1), from the 2048-point table with linear
// interpolation.
template <typename V>
HWY_INLINE V tableSine(const float* table, V x)
{
    const hn::DFromV<V> d;
    const hn::RebindToSigned<decltype(d)> di;
    const auto q = hn::Mul(x, hn::Set(d, 2048.0f));
    const auto i = hn::ConvertTo(di, q); // truncates; q >= 0
    const auto f = hn::Sub(q, hn::ConvertTo(d, i));
    const auto a = hn::GatherIndex(d, table, i);
    const auto b = hn::GatherIndex(d, table + 1, i);
    return hn::Add(hn::Mul(hn::Sub(b, a), f), a);
}

} // namespace HWY_NAMESPACE
} // namespace orvane
HWY_AFTER_NAMESPACE();

#endif // ORVANE_LANE_ANGLES_INL_H_
