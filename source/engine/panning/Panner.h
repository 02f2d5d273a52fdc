#pragma once

#include "Realtime.h"

// Turns a direction into speaker gains for the current layout. Ear-level
// speakers form one ring, height speakers another; a source pans pairwise
// around each ring and crossfades from the ear ring to the height ring as it
// rises. Layouts with fewer than three ear-level speakers (mono, stereo) use
// a directional law instead. Runs per block, never per sample.

#include "Layouts.h"
#include "SpatialKernels.h"

#include <array>

namespace orvane
{

using SpeakerGains = std::array<float, maxChannels>;
using PanGains = std::array<double, maxChannels>;

struct PanSpeaker
{
    int channel = 0;
    double azimuth = 0.0;
    // Degrees from this speaker to the next one round the ring.
    double span = 0.0;
};

// The speakers a direction actually reaches (a pair on each ring at most),
// with their gains: the per-block work of a voice only touches these.
struct SparseGains
{
    int count = 0;
    unsigned char channels[maxChannels] {};
    float gains[maxChannels] {};
};

class Panner
{
public:
    // Builds the speaker rings of a layout; nothing to do when it is the
    // one already prepared, so it may run every block.
    void prepare(int kind) noexcept ORVANE_NONBLOCKING;

    // Unit-power gains for a source at azimuth / elevation in degrees; all
    // zero for a layout without speakers. The LFE never receives any.
    SpeakerGains pan(double azimuth, double elevation) const noexcept ORVANE_NONBLOCKING;
    // The same gains, listing only the speakers that receive any.
    SparseGains panSparse(double azimuth, double elevation) const noexcept ORVANE_NONBLOCKING;

    // Pairwise constant-power pan over count speakers sorted by azimuth (with
    // their spans set); the pair from the last speaker back to the first
    // closes the ring. Writes every entry of gains.
    static void ringPan(const PanSpeaker* speakers, int count, double azimuth, PanGains& gains) noexcept;

    // The one or two speakers of a ring a source sits between, and their gains.
    struct RingPair
    {
        int count = 0;
        int channels[2] {};
        double gains[2] {};
    };
    static RingPair ringPair(const PanSpeaker* speakers, int count, double azimuth) noexcept;

    // Which pair of a ring a direction falls in, looked up by half-degree of
    // azimuth: -1 where a speaker lies within the step and the search decides.
    static constexpr int pairStepsPerDegree = 2;
    static constexpr int pairSteps = 360 * pairStepsPerDegree;
    using PairLookup = std::array<signed char, pairSteps>;
    static void buildPairLookup(const PanSpeaker* speakers, int count, PairLookup& lookup) noexcept;
    static RingPair lookUpPair(const PanSpeaker* speakers, int count, const PairLookup& lookup, double azimuth) noexcept;
    PairLookup earPairs {};
    PairLookup heightPairs {};

    // The law for layouts without a ring: each speaker weighted by the fourth
    // power of the cosine of its angle to the source.
    void directionalPan(double azimuth, double elevation, PanGains& gains) const noexcept;
    void prepareDirections() noexcept ORVANE_NONBLOCKING;
    // Each speaker's unit vector (x right, y ahead, z up), worked out once
    // per layout: the law needs only its dot product with the source's.
    struct SpeakerDirection
    {
        bool positional = false;
        double x = 0.0, y = 0.0, z = 0.0;
    };
    std::array<SpeakerDirection, maxChannels> directions {};

    // Scales to a sum of squares of 1 unless the gains are (nearly) silent.
    static void normalisePower(PanGains& gains) noexcept;

    // The rings as the voices' vector step pans over them; used where there
    // are rings to pan on (three ear-level speakers or more).
    bool pansOnRings() const noexcept { return numEarSpeakers >= 3; }
    PanRings rings {};
    // The speakers as the voices' vector step weighs them where there are no
    // rings (see directionalPan).
    PanDirections directional {};

    int layoutKind = stereo;
    bool prepared = false;
    int numChannels = 0;
    std::array<PanSpeaker, maxChannels> earSpeakers {};
    int numEarSpeakers = 0;
    std::array<PanSpeaker, maxChannels> heightSpeakers {};
    int numHeightSpeakers = 0;
    double heightElevation = 45.0;
};

} // namespace orvane
