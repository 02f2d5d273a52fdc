/*
 * Sums a routing source's input rows on its first request and returns that stored row until
 * startChunk() clears the mask, without which a new chunk would get old sums.
 */
#include "ChunkSources.h"

namespace orvane
{

const float* ChunkSources::row(const RoutingSources& routing, const ChunkIo& io, int source) noexcept
{
    const unsigned bit = 1u << source;
    float* out = rows[source];
    if ((summed & bit) != 0)
        return out;
    summed |= bit;
    const RoutingWeights weights = routing.weights(source);
    unsigned char heard[maxChannels];
    float weight[maxChannels];
    int count = 0;
    // Packs only the inputs with weight: 0.5, 0, 0.5 and zeros after give heard 0, 2 and count 2.
    for (int c = 0; c < maxChannels; ++c)
        if (weights[c] != 0.0)
        {
            heard[count] = static_cast<unsigned char>(c);
            weight[count++] = static_cast<float>(weights[c]);
        }
    io.kernels.weightedSum(&io.input[0][0], chunkStorage, heard, weight, count, out, io.n);
    return out;
}

} // namespace orvane
