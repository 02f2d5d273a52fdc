#pragma once

#include "Realtime.h"

// Where a tap takes its input from: the sum of all speakers, one speaker
// group, or a single input channel. Sources are computed once per sample for
// all taps together; the channel membership behind them once per block.

#include "Layouts.h"

#include <array>

namespace orvane
{

constexpr int numRoutingSources = 16;

// The routing choice of a tap, in the order of its choice list.
enum RoutingSource : int
{
    routeAll = 0,
    routeFront = 1,
    routeSurround = 2,
    routeHeight = 3,
    routeChannel1 = 4 // routeChannel1 + c is input channel c (0..11)
};

// Routing values outside the list are held to its ends: below "All" is
// "All", beyond "CH12" is "CH12".
int clampRouting(int routing) noexcept ORVANE_NONBLOCKING;

// The weight of each input channel in one routing source.
using RoutingWeights = std::array<double, maxChannels>;

class RoutingSources
{
public:
    // Per block: which of the first numChannels inputs belong to which source,
    // and each group's loudness compensation (1 / sqrt of its member count);
    // counted again only when the layout or the channel count changed.
    void prepare(int layoutKind, int numChannels) noexcept ORVANE_NONBLOCKING;

    // Per sample: inputs holds the first numChannels() input samples;
    // sources receives all 16 source values, indexed by routing value.
    void compute(const double* inputs, double* sources) const noexcept ORVANE_NONBLOCKING;

    // Per sample: only the "All" source, the same value compute() gives it;
    // the particle line's input.
    double all(const double* inputs) const noexcept ORVANE_NONBLOCKING;

    // The weights compute() applies for a routing value (clamped first).
    RoutingWeights weights(int routing) const noexcept ORVANE_NONBLOCKING;

    int numChannels() const noexcept { return channels; }

private:
    static constexpr int groupSources = 4; // All, Front, Surround, Height
    static constexpr int noGroup = -1;

    int channels = 0;
    int preparedKind = -1; // the layout the groups below were counted for
    std::array<bool, maxChannels> routed {};   // positional: the LFE feeds no source
    std::array<int, maxChannels> groupOf {};   // routeFront..routeHeight, or noGroup
    std::array<double, groupSources> divisor { 1.0, 1.0, 1.0, 1.0 };
};

// Which inputs a tap with this routing value hears, and how strongly, on a
// layout with numChannels channels processed.
RoutingWeights routingWeights(int layoutKind, int numChannels, int routing) noexcept;

} // namespace orvane
