/*
 * Mixes a block of channel inputs into routing sources: scaled sums over speaker groups, and the
 * single channels unscaled. RoutingSources::prepare works out each channel's group and the group
 * divisors, which compute, all and weights then read, so it must run first and again when the
 * layout or channel count changes. The weights of a source, multiplied by the inputs and summed,
 * give what compute writes for it, to rounding.
 */
#include "Routing.h"

#include <algorithm>
#include <cmath>

namespace orvane
{

int clampRouting(int routing) noexcept
{
    return std::clamp(routing, 0, numRoutingSources - 1);
}

void RoutingSources::prepare(int layoutKind, int numChannels) noexcept
{
    const int count = std::clamp(numChannels, 0, maxChannels);
    if (layoutKind == preparedKind && count == channels)
        return;
    preparedKind = layoutKind;
    channels = count;

    // Rear speakers have no group source of their own: they feed "All" and
    // their own channel source only.
    int counts[groupSources] {};
    // Runs over all maxChannels so that channels left from a larger layout are cleared; compute
    // reads the flags of every slot.
    for (int c = 0; c < maxChannels; ++c)
    {
        routed[c] = false;
        groupOf[c] = noGroup;
        if (c >= channels)
            continue;

        const auto p = speakerPosition(layoutKind, c);
        if (! p.positional)
            continue;

        routed[c] = true;
        // In 5.1 the LFE is skipped, so "All" counts 5 and divides by about 2.236, while Front
        // counts 3 and divides by about 1.732.
        ++counts[routeAll];
        switch (p.group)
        {
            case SpeakerGroup::Front: groupOf[c] = routeFront; break;
            case SpeakerGroup::Surround: groupOf[c] = routeSurround; break;
            case SpeakerGroup::Height: groupOf[c] = routeHeight; break;
            case SpeakerGroup::Rear:
            case SpeakerGroup::Lfe: break;
        }
        if (groupOf[c] != noGroup)
            ++counts[groupOf[c]];
    }

    // Dividing by sqrt(count) keeps uncorrelated inputs at the level of one
    // channel; an empty group divides its zero sum by 1.
    for (int g = 0; g < groupSources; ++g)
        divisor[g] = std::max(std::sqrt(static_cast<double>(counts[g])), 1.0);
}

void RoutingSources::compute(const double* inputs, double* sources) const noexcept
{
    double sums[groupSources] {};
    for (int c = 0; c < maxChannels; ++c)
    {
        // The input of an unrouted channel is not read, so inputs past the channel count may be
        // unset; its source is still written, leaving no stale value.
        if (! routed[c])
        {
            sources[routeChannel1 + c] = 0.0;
            continue;
        }
        const double x = inputs[c];
        sources[routeChannel1 + c] = x;
        sums[routeAll] += x;
        if (groupOf[c] != noGroup)
            sums[groupOf[c]] += x;
    }
    for (int g = 0; g < groupSources; ++g)
        sources[g] = sums[g] / divisor[g];
}

double RoutingSources::all(const double* inputs) const noexcept
{
    double sum = 0.0;
    for (int c = 0; c < channels; ++c)
        if (routed[c])
            sum += inputs[c];
    return sum / divisor[routeAll];
}

RoutingWeights RoutingSources::weights(int routing) const noexcept
{
    RoutingWeights w {};
    const int source = clampRouting(routing);
    for (int c = 0; c < channels; ++c)
    {
        if (! routed[c])
            continue;
        // A single channel keeps full level. Choosing an unrouted channel, such as the LFE, or an
        // empty group leaves all weights at zero.
        if (source == routeChannel1 + c)
            w[c] = 1.0;
        else if (source == routeAll || (source < groupSources && source == groupOf[c]))
            w[c] = 1.0 / divisor[source];
    }
    return w;
}

RoutingWeights routingWeights(int layoutKind, int numChannels, int routing) noexcept
{
    RoutingSources sources;
    sources.prepare(layoutKind, numChannels);
    return sources.weights(routing);
}

} // namespace orvane
