#pragma once

#include "Chunk.h"
#include "Realtime.h"
#include "Routing.h"

namespace orvane
{

// The routing sources across a chunk: each the weighted sum of the input rows
// it hears, summed once per chunk whichever voices share it.
class ChunkSources
{
public:
    void startChunk() noexcept ORVANE_NONBLOCKING { summed = 0; }
    const float* row(const RoutingSources& routing, const ChunkIo& io, int source) noexcept ORVANE_NONBLOCKING;

private:
    alignas(64) float rows[numRoutingSources][chunkStorage] {};
    unsigned summed = 0; // one bit per row filled this chunk
};

} // namespace orvane
