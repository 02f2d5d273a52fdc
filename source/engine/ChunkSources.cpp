/*
 * Mixes a routing source's weighted input channels into one row on first request, then returns
 * that row as it is while its bit in summed stays set.
 */
#include "ChunkSources.h"

#include <algorithm>

namespace orvane
{

const float* ChunkSources::row(const RoutingSources& routing, const ChunkIo& io, int source) noexcept
{
    const unsigned bit = 1u << source;
    float* out = rows[source];
    if ((summed & bit) != 0)
        return out;
    summed |= bit;
    // The kernel adds to what the row holds, so old samples must go first; a source with no
    // weights stays silent.
    std::fill(out, out + chunkStorage, 0.0f);
    const RoutingWeights weights = routing.weights(source);
    // Each input joins the row through a ramp that stands still.
    const float noStep = 0.0f;
    const unsigned char onlyRow = 0;
    for (int c = 0; c < maxChannels; ++c)
        if (weights[c] != 0.0)
        {
            float weight = static_cast<float>(weights[c]);
            io.kernels.sumAndMix(io.input[c], nullptr, VoiceRamps { &weight, &noStep, &onlyRow, 1, out, 0 }, io.n);
        }
    return out;
}

} // namespace orvane
