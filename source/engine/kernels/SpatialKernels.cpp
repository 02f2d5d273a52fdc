// The spatial voices' block step, compiled once per instruction set by
// Highway's foreach_target: this file includes itself once for every target.
// Lanes are voices; nothing here crosses lanes, so each voice gets exactly
// what a scalar loop over the voices would give, on every instruction set.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "SpatialKernels.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

#include "SpatialKernels.h"
#include "LaneAngles-inl.h"

#include "Motion.h"

#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace orvane
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;
using Floats = hn::ScalableTag<float>;
using Ints = hn::RebindToSigned<Floats>;
using Words = hn::RebindToUnsigned<Floats>;
using FloatV = hn::Vec<Floats>;
using IntV = hn::Vec<Ints>;
using WordV = hn::Vec<Words>;

constexpr float pi = 3.14159265358979323846f;
// Speaker gains below -120 dB are silence (see SpatialVoices.h).
constexpr float silentGain = 1e-6f;

// a x b + c rounded twice, never fused (see VoiceKernels.cpp).
HWY_INLINE FloatV mulAdd(FloatV a, FloatV b, FloatV c)
{
    return hn::Add(hn::Mul(a, b), c);
}

HWY_INLINE FloatV splat(float x)
{
    return hn::Set(Floats(), x);
}

// Degrees to [-180, 180).
HWY_INLINE FloatV wrap180(FloatV degrees)
{
    const auto turn = splat(360.0f);
    auto w = hn::Add(degrees, splat(180.0f));
    w = hn::Sub(w, hn::Mul(hn::Floor(hn::Div(w, turn)), turn));
    // The quotient's rounding can leave w a hair outside [0, 360).
    w = hn::IfThenElse(hn::Lt(w, hn::Zero(Floats())), hn::Add(w, turn), w);
    w = hn::IfThenElse(hn::Ge(w, turn), hn::Sub(w, turn), w);
    return hn::Sub(w, splat(180.0f));
}

// sin(2 pi (term + coefficient x phase)): the block's part of the argument
// comes already reduced, so the sum is below 2 and single precision holds
// the voice's part to about 1e-7 of a cycle.
HWY_INLINE FloatV voiceSine(const float* table, float term, float coefficient, FloatV phase)
{
    const auto own = fractionOf(hn::Mul(splat(coefficient), phase));
    return tableSine(table, fractionOf(hn::Add(splat(term), own)));
}

// Random's hash of a noise cell and the voices' phases (see hashCell in
// Motion.cpp) to [-1, 1); the cell's and the axis' share are the same for
// every voice.
HWY_INLINE FloatV hashNoise(std::uint32_t cell, std::uint32_t axis, WordV phaseHash)
{
    const Words du;
    const std::uint32_t shared = (cell * 0x9E3779B1u) ^ (axis * 0x1EEFu) ^ 0xA53C9E11u;
    auto h = hn::Or(hn::Xor(hn::Set(du, shared), phaseHash), hn::Set(du, 1u));
    h = hn::Add(hn::Mul(h, hn::Set(du, 1664525u)), hn::Set(du, 1013904223u));
    h = hn::Xor(h, hn::ShiftRight<15>(h));
    h = hn::Mul(h, hn::Set(du, 0x2C1B3C6Du));
    h = hn::Xor(h, hn::ShiftRight<12>(h));
    h = hn::Mul(h, hn::Set(du, 0x297A2D39u));
    h = hn::Xor(h, hn::ShiftRight<15>(h));
    // The top 24 bits, which a float holds exactly.
    const auto top = hn::ConvertTo(Floats(), hn::BitCast(Ints(), hn::ShiftRight<8>(h)));
    return hn::Sub(hn::Mul(top, splat(1.0f / 8388608.0f)), splat(1.0f));
}

HWY_INLINE FloatV valueNoise(const MotionClock& clock, std::uint32_t axis, WordV phaseHash)
{
    const auto lo = hashNoise(clock.noiseCell, axis, phaseHash);
    const auto hi = hashNoise(clock.noiseCell + 1u, axis, phaseHash);
    return mulAdd(hn::Sub(hi, lo), splat(clock.noiseBlend), lo);
}

struct Offsets
{
    FloatV azimuth, elevation;
};

// The motion's offsets in degrees for the voices at these phases; the same
// shapes as MotionState::azimuthOffset and elevationOffset.
HWY_INLINE Offsets motionOffsets(const MotionClock& clock, FloatV phase, WordV phaseHash)
{
    const float* table = clock.sineTable;
    const float* v = clock.cycleTerms;
    const auto zero = hn::Zero(Floats());
    switch (clock.type)
    {
        case motionRotateCw:
        case motionRotateCcw:
        {
            const auto turn = hn::Mul(splat(360.0f), fractionOf(hn::Add(splat(clock.cycleFraction), phase)));
            return { clock.type == motionRotateCw ? turn : hn::Neg(turn), zero };
        }
        case motionRandom:
            return { hn::Mul(splat(90.0f), valueNoise(clock, 0u, phaseHash)),
                     hn::Mul(splat(30.0f), valueNoise(clock, 1u, phaseHash)) };
        case motionUpDown: return { zero, hn::Mul(splat(45.0f), voiceSine(table, v[0], 1.0f, phase)) };
        case motionFloat:
        {
            auto azimuth = hn::Mul(splat(20.0f), voiceSine(table, v[0], 1.0f, phase));
            azimuth = mulAdd(splat(9.0f), voiceSine(table, v[1], 2.3f, phase), azimuth);
            azimuth = mulAdd(splat(5.0f), voiceSine(table, v[2], 0.37f, phase), azimuth);
            auto elevation = hn::Mul(splat(12.0f), voiceSine(table, v[3], 0.7f, phase));
            elevation = mulAdd(splat(5.0f), voiceSine(table, v[4], 1.9f, phase), elevation);
            return { azimuth, elevation };
        }
        default: return { zero, zero };
    }
}

void moveVoices(const MotionClock& clock, const VoiceLanes& voices, int n) noexcept ORVANE_NONBLOCKING
{
    const Floats d;
    const Words du;
    const int lanes = static_cast<int>(hn::Lanes(d));
    for (int k = 0; k < n; k += lanes)
    {
        const Offsets offsets =
            motionOffsets(clock, hn::LoadU(d, voices.phases + k), hn::LoadU(du, voices.phaseHashes + k));
        const auto azimuth = wrap180(hn::Add(offsets.azimuth, hn::LoadU(d, voices.azimuth + k)));
        const auto elevation = hn::Add(offsets.elevation, hn::LoadU(d, voices.elevation + k));
        hn::StoreU(azimuth, d, voices.azimuth + k);
        hn::StoreU(hn::Min(hn::Max(elevation, hn::Zero(d)), splat(90.0f)), d, voices.elevation + k);
    }
}

// cos and sin of t x 90 degrees for t in [0, 1]: the series on the first
// eighth of a turn, the rest by symmetry; exactly 1 and 0 at both ends.
HWY_INLINE void quarterCircle(FloatV t, FloatV& cosine, FloatV& sine)
{
    const auto upperHalf = hn::Gt(t, splat(0.5f));
    const auto x = hn::Mul(hn::IfThenElse(upperHalf, hn::Sub(splat(1.0f), t), t), splat(pi / 2.0f));
    const auto x2 = hn::Mul(x, x);
    auto s = mulAdd(x2, splat(1.0f / 362880.0f), splat(-1.0f / 5040.0f));
    s = mulAdd(x2, s, splat(1.0f / 120.0f));
    s = mulAdd(x2, s, splat(-1.0f / 6.0f));
    s = hn::Mul(x, mulAdd(x2, s, splat(1.0f)));
    auto c = mulAdd(x2, splat(-1.0f / 3628800.0f), splat(1.0f / 40320.0f));
    c = mulAdd(x2, c, splat(-1.0f / 720.0f));
    c = mulAdd(x2, c, splat(1.0f / 24.0f));
    c = mulAdd(x2, c, splat(-0.5f));
    c = mulAdd(x2, c, splat(1.0f));
    cosine = hn::IfThenElse(upperHalf, s, c);
    sine = hn::IfThenElse(upperHalf, c, s);
}

// The pair of a ring each voice falls in (the first speaker of the pair, in
// ring order) and the gains of its two speakers. The search is the scalar
// panner's: the first pair whose span holds the direction, with a tolerance
// that lets a direction exactly on a speaker land in a pair ending on it. The
// layouts' rings have no stacked speakers, so some pair always holds it.
struct LanePair
{
    IntV channel0, channel1;
    FloatV gain0, gain1;
};

HWY_INLINE LanePair ringPair(const PanRing& ring, FloatV azimuth)
{
    const Floats d;
    const Ints di;
    LanePair pair { hn::Set(di, ring.channel[0]), hn::Set(di, ring.nextChannel[0]), hn::Zero(d), hn::Zero(d) };
    if (ring.count == 1)
    {
        pair.gain0 = splat(1.0f);
        return pair;
    }
    auto t = hn::Zero(d);
    auto found = hn::Lt(t, t);
    for (int i = 0; i < ring.count; ++i)
    {
        if (ring.span[i] == 0.0f)
            continue;
        const auto position = hn::Div(wrap180(hn::Sub(azimuth, splat(ring.azimuth[i]))), splat(ring.span[i]));
        const auto inside = hn::And(hn::Ge(position, splat(-1e-6f)), hn::Le(position, splat(1.0f + 1e-6f)));
        const auto take = hn::AndNot(found, inside);
        t = hn::IfThenElse(take, position, t);
        const auto takeInt = hn::RebindMask(di, take);
        pair.channel0 = hn::IfThenElse(takeInt, hn::Set(di, ring.channel[i]), pair.channel0);
        pair.channel1 = hn::IfThenElse(takeInt, hn::Set(di, ring.nextChannel[i]), pair.channel1);
        found = hn::Or(found, inside);
    }
    quarterCircle(hn::Min(hn::Max(t, hn::Zero(d)), splat(1.0f)), pair.gain0, pair.gain1);
    return pair;
}

// Channel and gain lanes of one vector of voices, handed to the ramps: the
// ear pair's two speakers, then the height pair's.
struct PannedVector
{
    std::int32_t channels[4][voiceLaneWidth];
    float gains[4][voiceLaneWidth];
};

HWY_INLINE void panVector(const PanRings& rings, FloatV azimuth, FloatV elevation, PannedVector& out)
{
    const Floats d;
    const Ints di;
    const LanePair ear = ringPair(rings.ear, azimuth);
    auto earWeight = splat(1.0f), upWeight = hn::Zero(d);
    // Without a height ring the height pair's gains are 0 on channel 0.
    LanePair height { hn::Zero(di), hn::Zero(di), hn::Zero(d), hn::Zero(d) };
    if (rings.height.count > 0)
    {
        height = ringPair(rings.height, azimuth);
        // Below the height speakers' own elevation the rings share a
        // constant-power fade; at it, everything is on the height ring.
        const float top = rings.heightElevation > 1.0f ? rings.heightElevation : 1.0f;
        const auto f = hn::Min(hn::Max(hn::Div(elevation, splat(top)), hn::Zero(d)), splat(1.0f));
        quarterCircle(f, earWeight, upWeight);
    }
    const FloatV gains[4] { hn::Mul(ear.gain0, earWeight), hn::Mul(ear.gain1, earWeight),
                            hn::Mul(height.gain0, upWeight), hn::Mul(height.gain1, upWeight) };
    auto power = hn::Mul(gains[0], gains[0]);
    for (int i = 1; i < 4; ++i)
        power = mulAdd(gains[i], gains[i], power);
    const auto loud = hn::Ge(power, splat(1e-12f));
    const auto scale = hn::IfThenElse(loud, hn::Div(splat(1.0f), hn::Sqrt(power)), splat(1.0f));
    for (int i = 0; i < 4; ++i)
        hn::StoreU(hn::Mul(gains[i], scale), d, out.gains[i]);
    hn::StoreU(ear.channel0, di, out.channels[0]);
    hn::StoreU(ear.channel1, di, out.channels[1]);
    hn::StoreU(height.channel0, di, out.channels[2]);
    hn::StoreU(height.channel1, di, out.channels[3]);
}

// `touched` holds the speakers the voice reaches now or heads for (one bit
// per channel): a run of speakers with none of them stands at 0 with no step,
// where aiming would leave it, so it is skipped.
HWY_INLINE unsigned aimRowInline(const float* targets, float* gains, float* steps, float rampLength, bool snap,
                                 unsigned touched = ~0u)
{
    // Up to four channels at a time (one on the scalar target): a row is
    // twelve, and a wider vector would run into the next voice's row.
    const hn::CappedTag<float, 4> d;
    const int lanes = static_cast<int>(hn::Lanes(d));
    static_assert(maxChannels % 4 == 0, "rows are walked four channels at a time");
    const auto zero = hn::Zero(d);
    const auto silent = hn::Set(d, silentGain);
    const auto length = hn::Set(d, rampLength);
    const unsigned laneBits = (1u << lanes) - 1u;
    unsigned reached = 0;
    for (int c = 0; c < maxChannels; c += lanes)
    {
        if (((touched >> c) & laneBits) == 0)
            continue;
        auto target = hn::LoadU(d, targets + c);
        target = hn::IfThenZeroElse(hn::Lt(hn::Abs(target), silent), target);
        auto gain = hn::LoadU(d, gains + c);
        auto step = zero;
        if (snap)
        {
            gain = target;
        }
        else
        {
            step = hn::Div(hn::Sub(target, gain), length);
            const auto arrived = hn::And(hn::Eq(target, zero), hn::Lt(hn::Abs(gain), silent));
            gain = hn::IfThenZeroElse(arrived, gain);
            step = hn::IfThenZeroElse(arrived, step);
        }
        hn::StoreU(gain, d, gains + c);
        hn::StoreU(step, d, steps + c);
        std::uint8_t bits[8] {};
        hn::StoreMaskBits(d, hn::Or(hn::Ne(gain, zero), hn::Ne(step, zero)), bits);
        reached |= (bits[0] & laneBits) << c;
    }
    return reached;
}

unsigned aimRow(const float* targets, float* gains, float* steps, float rampLength, bool snap) noexcept
    ORVANE_NONBLOCKING
{
    return aimRowInline(targets, gains, steps, rampLength, snap);
}

// Voice k's ramps toward its targets (a gain per channel, those in
// `touched` set), and the live speakers listed from what it reaches.
HWY_INLINE void aimVoice(int k, const float* targets, unsigned touched, RampRows& ramps, float rampLength, bool snap)
{
    const unsigned reached = aimRowInline(targets, ramps.gains[k], ramps.steps[k], rampLength, snap,
                                          touched | ramps.reached[k]);
    ramps.reached[k] = reached;
    if (ramps.live != nullptr)
        ramps.live[k].list(reached & ramps.activeChannels);
}

void panOnRings(const PanRings& rings, const VoiceLanes& voices, const unsigned char* aims, RampRows ramps, int n,
                float rampLength, bool snap) noexcept ORVANE_NONBLOCKING
{
    const Floats d;
    const int lanes = static_cast<int>(hn::Lanes(d));
    PannedVector panned;
    for (int k0 = 0; k0 < n; k0 += lanes)
    {
        panVector(rings, hn::LoadU(d, voices.azimuth + k0), hn::LoadU(d, voices.elevation + k0), panned);
        for (int l = 0; l < lanes && k0 + l < n; ++l)
        {
            const int k = k0 + l;
            if (aims[k] == aimNone)
                continue;
            // Added, not set: a ring of one speaker gives its pair's second
            // speaker the same channel at gain 0.
            alignas(16) float targets[maxChannels] {};
            unsigned touched = 0;
            if (aims[k] == aimPan)
                for (int i = 0; i < 4; ++i)
                {
                    const int c = panned.channels[i][l];
                    targets[c] += panned.gains[i][l];
                    touched |= 1u << c;
                }
            aimVoice(k, targets, touched, ramps, rampLength, snap);
        }
    }
}

// A unit vector toward each voice's direction, from the sine table: sin and
// cos of the azimuth and of the elevation.
struct DirectionVector
{
    FloatV x, y, z;
};

HWY_INLINE DirectionVector directionOf(const float* sineTable, FloatV azimuth, FloatV elevation)
{
    const auto perTurn = splat(1.0f / 360.0f);
    const auto quarter = splat(0.25f);
    const auto az = fractionOf(hn::Mul(azimuth, perTurn));
    const auto el = fractionOf(hn::Mul(elevation, perTurn));
    const auto cosEl = tableSine(sineTable, fractionOf(hn::Add(el, quarter)));
    return { hn::Mul(tableSine(sineTable, az), cosEl), hn::Mul(tableSine(sineTable, fractionOf(hn::Add(az, quarter))), cosEl),
             tableSine(sineTable, el) };
}

void panDirectional(const PanDirections& speakers, const VoiceLanes& voices, const unsigned char* aims,
                    RampRows ramps, int n, float rampLength, bool snap) noexcept ORVANE_NONBLOCKING
{
    const Floats d;
    const int lanes = static_cast<int>(hn::Lanes(d));
    const auto zero = hn::Zero(d);
    const auto one = splat(1.0f);
    const auto silentPower = splat(1e-12f);
    unsigned channels = 0;
    for (int i = 0; i < speakers.count; ++i)
        channels |= 1u << speakers.channel[i];
    FloatV weight[maxChannels];
    alignas(64) float gains[maxChannels][voiceLaneWidth];
    for (int k0 = 0; k0 < n; k0 += lanes)
    {
        const auto v = directionOf(speakers.sineTable, hn::LoadU(d, voices.azimuth + k0),
                                   hn::LoadU(d, voices.elevation + k0));
        auto facing = zero;
        for (int i = 0; i < speakers.count; ++i)
        {
            // The cosine of the angle between the voice and the speaker.
            const auto dot = hn::Add(hn::Add(hn::Mul(splat(speakers.x[i]), v.x), hn::Mul(splat(speakers.y[i]), v.y)),
                                     hn::Mul(splat(speakers.z[i]), v.z));
            const auto squared = hn::Mul(dot, dot);
            weight[i] = hn::IfThenElseZero(hn::Gt(dot, zero), hn::Mul(squared, squared));
            facing = hn::Add(facing, hn::Mul(weight[i], weight[i]));
        }
        if (speakers.fallback >= 0)
            weight[speakers.fallback] = hn::IfThenElse(hn::Lt(facing, silentPower), one, weight[speakers.fallback]);
        auto power = zero;
        for (int i = 0; i < speakers.count; ++i)
            power = hn::Add(power, hn::Mul(weight[i], weight[i]));
        const auto scale = hn::IfThenElse(hn::Ge(power, silentPower), hn::Div(one, hn::Sqrt(power)), one);
        for (int i = 0; i < speakers.count; ++i)
            hn::StoreU(hn::Mul(weight[i], scale), d, gains[i]);

        for (int l = 0; l < lanes && k0 + l < n; ++l)
        {
            const int k = k0 + l;
            if (aims[k] == aimNone)
                continue;
            alignas(16) float targets[maxChannels] {};
            if (aims[k] == aimPan)
                for (int i = 0; i < speakers.count; ++i)
                    targets[speakers.channel[i]] = gains[i][l];
            aimVoice(k, targets, aims[k] == aimPan ? channels : 0u, ramps, rampLength, snap);
        }
    }
}

// atan(y / x) in degrees for 0 <= y <= x: a minimax series on [0, 1], within
// 1e-5 radians.
HWY_INLINE FloatV atanOfRatioDegrees(FloatV ratio)
{
    const auto r2 = hn::Mul(ratio, ratio);
    auto p = mulAdd(r2, splat(-0.01172120f), splat(0.05265332f));
    p = mulAdd(r2, p, splat(-0.11643287f));
    p = mulAdd(r2, p, splat(0.19354346f));
    p = mulAdd(r2, p, splat(-0.33262347f));
    p = mulAdd(r2, p, splat(0.99997726f));
    return hn::Mul(hn::Mul(ratio, p), splat(180.0f / pi));
}

// The angle of (x, y) from the y axis towards the x axis, in degrees, in
// (-180, 180]; 0 for the origin.
HWY_INLINE FloatV angleFromAxisDegrees(FloatV x, FloatV y)
{
    const auto ax = hn::Abs(x);
    const auto ay = hn::Abs(y);
    const auto larger = hn::Max(ax, ay);
    const auto smaller = hn::Min(ax, ay);
    const auto ratio = hn::Div(smaller, hn::Max(larger, splat(1e-30f)));
    auto a = atanOfRatioDegrees(ratio);
    a = hn::IfThenElse(hn::Gt(ax, ay), hn::Sub(splat(90.0f), a), a);
    a = hn::IfThenElse(hn::Lt(y, hn::Zero(Floats())), hn::Sub(splat(180.0f), a), a);
    return hn::IfThenElse(hn::Lt(x, hn::Zero(Floats())), hn::Neg(a), a);
}

void turnVoices(const DirectionTurn& turn, const float* azimuth, const float* elevation, float* turnedAzimuth,
                float* turnedElevation, int n) noexcept ORVANE_NONBLOCKING
{
    const Floats d;
    const int lanes = static_cast<int>(hn::Lanes(d));
    if (turn.aboutVertical)
    {
        const auto step = splat(turn.azimuthStep);
        for (int k = 0; k < n; k += lanes)
        {
            hn::StoreU(wrap180(hn::Add(hn::LoadU(d, azimuth + k), step)), d, turnedAzimuth + k);
            hn::StoreU(hn::LoadU(d, elevation + k), d, turnedElevation + k);
        }
        return;
    }
    const auto& m = turn.m;
    for (int k = 0; k < n; k += lanes)
    {
        const auto v = directionOf(turn.sineTable, hn::LoadU(d, azimuth + k), hn::LoadU(d, elevation + k));
        const auto x = mulAdd(splat(m[0][2]), v.z, mulAdd(splat(m[0][1]), v.y, hn::Mul(splat(m[0][0]), v.x)));
        const auto y = mulAdd(splat(m[1][2]), v.z, mulAdd(splat(m[1][1]), v.y, hn::Mul(splat(m[1][0]), v.x)));
        const auto z = mulAdd(splat(m[2][2]), v.z, mulAdd(splat(m[2][1]), v.y, hn::Mul(splat(m[2][0]), v.x)));
        const auto level = hn::Sqrt(mulAdd(x, x, hn::Mul(y, y)));
        // (-180, 180] to [-180, 180): only +180 itself moves.
        const auto azimuthAngle = angleFromAxisDegrees(x, y);
        hn::StoreU(hn::IfThenElse(hn::Ge(azimuthAngle, splat(180.0f)), splat(-180.0f), azimuthAngle), d,
                   turnedAzimuth + k);
        hn::StoreU(angleFromAxisDegrees(z, level), d, turnedElevation + k);
    }
}

extern const SpatialKernels spatial;
const SpatialKernels spatial { &moveVoices, &turnVoices, &panOnRings, &panDirectional, &aimRow };
} // namespace HWY_NAMESPACE
} // namespace orvane
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "KernelSets.h"

namespace orvane
{
const SpatialKernels& spatialKernelsFor(simd::Target target) noexcept
{
    ORVANE_RETURN_SET_FOR(target, spatial);
}

const SpatialKernels& spatialKernels() noexcept
{
    return spatialKernelsFor(simd::activeTarget());
}
} // namespace orvane
#endif // HWY_ONCE
